#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "dialogs/editing_actions.h"
#include "platform/engine/html_bytes.h"
#include "platform/text/text.h"
#include "support/corpus.h"

namespace quillet::dialogs {
namespace {

class CorpusLinksTest : public DialogTest {};

// The first link (up to five elements above its text) of every document of the corpus that
// has one, opened in the hyperlink
// dialog and accepted with a new address: the old link gives way to exactly one new one
// with the same content, and nothing else of the document changes.
TEST_F(CorpusLinksTest, EditingALinkReplacesItWhole) {
  int edited = 0;
  for (const auto& path : testing::CorpusFiles()) {
    SCOPED_TRACE(path.filename().string());
    component.DocumentHTML(engine::DecodeHtmlBytes(testing::ReadBytes(path)));
    ui::DoEvents();
    engine::ElementPtr link;
    for (const auto& e : component.DOM().all()) {
      if (e->TagName() == u"A" && e->hasAttribute(u"href") && !e->innerText().empty() &&
          e->innerText().find_first_not_of(u" \u00a0\r\n\t") != std::u16string::npos) {
        link = e;
        break;
      }
    }
    if (!link) continue;
    const std::u16string content = html::GetInnerHtml(*link);
    const std::u16string before = Body();
    const std::u16string oldLink = html::GetOuterHtml(*link);
    component.SelectElementText(*link);
    // The dialog looks for the link five elements up from the selection.
    int depth = 1;
    for (auto e = component.SelectionRange().parentElement(); e && e != link;
         e = e->parentElement()) {
      ++depth;
    }
    if (depth > 5) continue;
    user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
      f.Get<ui::TextBox>(u"txtLink").SetText(u"http://example.net/new.htm");
      f.Get<ui::TextBox>(u"txtBookmark").SetText(u"");
      ui::user::Click(f.Get<ui::CommandButton>(u"cmdOK"));
    });
    InsertHyperlink(component);
    const std::u16string after = Body();
    const std::size_t at = before.find(oldLink);
    ASSERT_NE(at, std::u16string::npos);
    const std::size_t newAt = after.find(u"<A href=\"http://example.net/new.htm\"");
    ASSERT_NE(newAt, std::u16string::npos)
        << text::ToUtf8(oldLink) << "\n----\n"
        << text::ToUtf8(after.substr(at > 200 ? at - 200 : 0, 1200));
    EXPECT_EQ(after.substr(0, newAt), before.substr(0, at));
    std::size_t links = 0;
    for (const auto& e : component.DOM().all()) {
      if (e->TagName() == u"A" && e->getAttribute(u"href") == u"http://example.net/new.htm") {
        ++links;
        EXPECT_EQ(html::GetInnerHtml(*e), content);
        EXPECT_EQ(e->parentElement()->TagName() == u"A", false);
      }
    }
    EXPECT_EQ(links, 1u);
    ++edited;
  }
  if (edited == 0) GTEST_SKIP() << "no corpus documents with links";
}

}  // namespace
}  // namespace quillet::dialogs
