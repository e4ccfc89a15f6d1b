/*
 * Tests the selection and document helpers against a live editing component: putting HTML at the
 * selection, selecting a picture as a control, enabling table commands, comparing text ranges and
 * listing named anchors. Each test loads its body through the fixture, which runs pending events
 * before any selection or DOM query.
 */
#include "html/document_helpers.h"

#include <gtest/gtest.h>

#include "html/element_access.h"
#include "platform/engine/collection.h"
#include "platform/ui/event_loop.h"

namespace quillet::html {
namespace {

class DocumentHelpersTest : public ::testing::Test {
 protected:
  void Load(std::u16string_view body) {
    component.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
    ui::DoEvents();
  }
  std::u16string Body() { return GetInnerHtml(*component.DOM().body()); }
  // Returns the first element in document order whose tag name equals tag exactly, or null.
  engine::ElementPtr ByTag(std::u16string_view tag) {
    for (const auto& e : component.DOM().all()) {
      if (e->TagName() == tag) return e;
    }
    return nullptr;
  }
  editing::EditingComponent component;
};

TEST_F(DocumentHelpersTest, ReplacesOrInsertsBeforeTheSelection) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(component.SelectText(u"two"));
  EXPECT_EQ(GetSelectedHtml(component), u"two");
  // With false the HTML goes before the selected text, which stays; with true it replaces the
  // selection.
  ReplaceSelectionHtml(component, u"<B>2</B>", false);
  EXPECT_EQ(Body(), u"<P>one <B>2</B>two</P>");
  ASSERT_TRUE(component.SelectText(u"one"));
  ReplaceSelectionHtml(component, u"<I>1</I>", true);
  EXPECT_EQ(Body(), u"<P><I>1</I> <B>2</B>two</P>");
}

TEST_F(DocumentHelpersTest, InsertsBeforeASelectedPictureAndKeepsIt) {
  Load(u"<P>a<IMG src=p.gif>b</P>");
  // A picture selected as a control: the HTML goes in front of it and the picture stays.
  component.SelectControl(ByTag(u"IMG"));
  EXPECT_EQ(GetSelectedHtml(component), u"<IMG src=p.gif>");
  EXPECT_EQ(GetSelectionElement(component)->TagName(), u"IMG");
  ReplaceSelectionHtml(component, u"<SPAN>x</SPAN>", false);
  EXPECT_EQ(Body(), u"<P>a<SPAN>x</SPAN><IMG src=p.gif>b</P>");
}

// Table and cell commands are enabled only with the selection inside a table, where FindTable
// returns that TABLE; bold is enabled either way.
TEST_F(DocumentHelpersTest, TableCommandsNeedATable) {
  Load(u"<P>out</P><TABLE><TR><TD>in</TD></TR></TABLE>");
  ASSERT_TRUE(component.SelectText(u"out"));
  EXPECT_FALSE(IsCommandEnabled(component, kTablePropertiesCommand));
  EXPECT_EQ(FindTable(component), nullptr);
  ASSERT_TRUE(component.SelectText(u"in"));
  EXPECT_TRUE(IsCommandEnabled(component, kCellPropertiesCommand));
  EXPECT_EQ(FindTable(component), ByTag(u"TABLE"));
  EXPECT_TRUE(IsCommandEnabled(component, editing::DECMD_BOLD));
}

TEST_F(DocumentHelpersTest, RangeComparisons) {
  Load(u"<P>alpha beta gamma</P>");
  auto body = component.DOM().createTextRange();
  // Selects the word, then takes the selection as a text range.
  auto word = [&](std::u16string_view w) {
    EXPECT_TRUE(component.SelectText(w));
    return std::get<editing::TextRange>(component.DOM().selection().createRange());
  };
  const auto alpha = word(u"alpha");
  const auto alphaB = word(u"alpha b");
  const auto beta = word(u"beta");
  auto caretAfterAlpha = alpha.duplicate();
  caretAfterAlpha.Collapse(false);
  // Overlap needs shared characters; touching also counts ranges that only meet, so a caret at
  // alpha's end touches alpha, while alpha and beta, one space apart, do neither.
  EXPECT_TRUE(RangesOverlap(alphaB, beta));
  EXPECT_FALSE(RangesOverlap(alpha, beta));
  EXPECT_TRUE(RangesTouch(caretAfterAlpha, alpha));
  EXPECT_FALSE(RangesTouch(alpha, beta));
  EXPECT_TRUE(RangesOverlap(body, beta));
  component.SelectText(u"beta");
  EXPECT_TRUE(SelectionTouchesRange(component, beta));
  EXPECT_TRUE(SelectionOverlapsElement(component, *ByTag(u"P")));
}

// Named anchors are appended after the existing entries with the prefix, empty ones included; the
// link without a name is skipped.
TEST_F(DocumentHelpersTest, ListsNamedAnchors) {
  Load(u"<P><A name=top>t</A><A href=x>l</A><A name=end></A></P>");
  std::vector<std::u16string> list{u"first"};
  FillAnchorList(component, list, u"#");
  EXPECT_EQ(list, (std::vector<std::u16string>{u"first", u"#top", u"#end"}));
}

}  // namespace
}  // namespace quillet::html
