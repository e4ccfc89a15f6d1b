#include "dialogs/frm_html.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "dialogs/editing_actions.h"
#include "html/element_access.h"
#include "platform/engine/collection.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::dialogs {
namespace {

class FrmHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::ThreadLoop().DiscardPosted(); }
  void TearDown() override { EXPECT_TRUE(user.Unexpected().empty()); }

  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

// The texts localization replaces, found by their tags.
TEST_F(FrmHtmlTest, DesignedTextsAndTags) {
  frmHtml dialog;
  EXPECT_EQ(dialog.Caption(), u"HTML");
  EXPECT_EQ(dialog.Tag(), u"htm");
  struct Case {
    std::u16string control, caption, tag;
  };
  const Case cases[] = {{u"lblHtml", u"&HTML:", u"htm1"},
                        {u"cmdOK", u"OK", u"stdOK"},
                        {u"cmdCancel", u"Cancel", u"stdCancel"}};
  for (const auto& c : cases) {
    const ui::Control* control = dialog.FindControl(c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Caption(), c.caption);
    EXPECT_EQ(control->Tag(), c.tag);
  }
  EXPECT_NE(dialog.FindControl(u"TextHTML"), nullptr);
}

// OK accepts; Cancel, Escape and the close box cancel. Each hides the dialog and leaves it
// loaded, so its caller can read the text before it unloads it.
TEST_F(FrmHtmlTest, EveryWayOutHidesAndTellsWhetherItWasCancelled) {
  struct Case {
    const char* name;
    std::function<void(ui::Form&)> act;
    bool cancelled;
  };
  const Case cases[] = {
      {"OK", [](ui::Form& f) { ui::user::Click(f.Get<ui::CommandButton>(u"cmdOK")); }, false},
      {"Enter", [](ui::Form& f) { EXPECT_TRUE(ui::user::PressEnter(f)); }, false},
      {"Cancel", [](ui::Form& f) { ui::user::Click(f.Get<ui::CommandButton>(u"cmdCancel")); },
       true},
      {"Escape", [](ui::Form& f) { EXPECT_TRUE(ui::user::PressEscape(f)); }, true},
      {"close box", [](ui::Form& f) { EXPECT_FALSE(ui::user::CloseBox(f)); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmHtml dialog;
    dialog.SetHtml(u"<b>x</b>");
    user.WhenShown(u"frmHtml", c.act);
    dialog.Show(ui::ShowMode::Modal);
    EXPECT_EQ(dialog.Cancelled(), c.cancelled);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(dialog.IsLoaded());
    EXPECT_EQ(dialog.Html(), u"<b>x</b>");
    EXPECT_TRUE(dialog.Unload());
  }
}

// The HTML source action on a document: what the dialog shows and what comes back.
class EditHtmlTest : public FrmHtmlTest {
 protected:
  void Load(std::u16string_view body) {
    component.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
    ui::DoEvents();
  }
  std::u16string Body() { return html::GetInnerHtml(*component.DOM().body()); }
  void CaretAfter(std::u16string_view text) {
    ASSERT_TRUE(component.SelectText(text));
    auto range = std::get<editing::TextRange>(component.DOM().selection().createRange());
    range.Collapse(false);
    range.select();
  }
  // Runs the action; the user sees the text, edit changes the box, then OK (or Cancel).
  std::optional<std::u16string> Run(const std::function<void(ui::TextBox&)>& edit, bool ok = true) {
    std::optional<std::u16string> shown;
    user.WhenShown(u"frmHtml", [&](ui::Form& form) {
      auto& box = form.Get<ui::TextBox>(u"TextHTML");
      shown = box.Text();
      edit(box);
      ui::user::Click(form.Get<ui::CommandButton>(ok ? u"cmdOK" : u"cmdCancel"));
    });
    EditHtml(component);
    return shown;
  }
  engine::ElementPtr ByTag(std::u16string_view tag) {
    for (const auto& e : component.DOM().all()) {
      if (e->TagName() == tag) return e;
    }
    return nullptr;
  }

  editing::EditingComponent component;
};

TEST_F(EditHtmlTest, WithACaretTheBoxOpensEmptyAndTypedHtmlIsInsertedThere) {
  Load(u"<P>one two</P>");
  CaretAfter(u"one ");
  const auto shown = Run([](ui::TextBox& box) { ui::user::Type(box, u"<b>x</b>"); });
  EXPECT_EQ(shown, u"");
  EXPECT_EQ(Body(), u"<P>one <B>x</B>two</P>");
}

TEST_F(EditHtmlTest, CancelLeavesTheDocumentAlone) {
  Load(u"<P>one <I>two</I></P>");
  ASSERT_TRUE(component.SelectText(u"one"));
  const auto shown = Run([](ui::TextBox& box) { ui::user::ReplaceText(box, u"<b>1</b>"); }, false);
  EXPECT_EQ(shown, u"one");
  EXPECT_EQ(Body(), u"<P>one <I>two</I></P>");
}

TEST_F(EditHtmlTest, ASelectedPictureShowsWholeAndAnEditedAttributeReplacesIt) {
  Load(u"<P>a<IMG src=p.gif>b</P>");
  component.SelectControl(ByTag(u"IMG"));
  const auto shown =
      Run([](ui::TextBox& box) { ui::user::ReplaceText(box, u"<IMG src=q.gif alt=q>"); });
  EXPECT_EQ(shown, u"<IMG src=p.gif>");
  EXPECT_EQ(Body(), u"<P>a<IMG src=q.gif alt=q>b</P>");
}

// Changed text replaces the selection, empty text removes it; text accepted unchanged
// leaves the document as it was (putting the selection's HTML back would nest the bold
// element in itself).
TEST_F(EditHtmlTest, AcceptedChangesReplaceTheSelectionEvenWhenEmpty) {
  struct Case {
    const char* name;
    std::function<void(ui::TextBox&)> edit;
    std::u16string body;
  };
  const Case cases[] = {
      {"edited", [](ui::TextBox& box) { ui::user::ReplaceText(box, u"<U>2</U>"); },
       u"<P>one <U>2</U> three</P>"},
      // The blanks on both sides of the removed word both stay visible: two plain blanks
      // would show as one.
      {"emptied",
       [](ui::TextBox& box) {
         box.SelectAll();
         box.SetSelText(u"");
       },
       u"<P>one &nbsp;three</P>"},
      {"unchanged", [](ui::TextBox&) {}, u"<P>one <B>two</B> three</P>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>one <B>two</B> three</P>");
    ASSERT_TRUE(component.SelectText(u"two"));
    EXPECT_EQ(Run(c.edit), u"<B>two</B>");
    EXPECT_EQ(Body(), c.body);
  }
}

}  // namespace
}  // namespace quillet::dialogs
