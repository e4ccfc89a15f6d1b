#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "dialogs/editing_actions.h"
#include "html/document_helpers.h"

namespace quillet::dialogs {
namespace {

using ui::user::Choose;
using ui::user::Click;

class BookmarkTest : public DialogTest {
 protected:
  static ui::TextBox& Name(ui::Form& f) { return f.Get<ui::TextBox>(u"AnchorName"); }
  static ui::ListBox& List(ui::Form& f) { return f.Get<ui::ListBox>(u"lstBookmark"); }
  static ui::CommandButton& Button(ui::Form& f, std::u16string_view name) {
    return f.Get<ui::CommandButton>(name);
  }
  static void Close(ui::Form& f) { Click(Button(f, u"cmdCancel")); }
};

// The selected text stays in the document after the new anchor; the caret follows the
// anchor, so that what is typed next neither replaces the anchor nor removes it.
TEST_F(BookmarkTest, AddInsertsANamedAnchorBeforeTheSelectionAndTheCaretAfterIt) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(component.SelectText(u"two"));
  user.WhenShown(u"frmBookmark", [](ui::Form& f) {
    EXPECT_EQ(List(f).ListCount(), 0u);
    for (const char16_t* b : {u"cmdAdd", u"cmdDelete", u"cmdRename", u"cmdGoto"}) {
      EXPECT_FALSE(Button(f, b).Enabled());
    }
    ui::user::Type(Name(f), u"my mark");
    EXPECT_EQ(Name(f).Text(), u"my_mark");
    Click(Button(f, u"cmdAdd"));
  });
  InsertBookmark(component);
  EXPECT_EQ(Body(), u"<P>one <A name=my_mark></A>two</P>");
  EXPECT_EQ(html::GetSelectedHtml(component), u"");
  component.TypeText(u"X");
  EXPECT_EQ(Body(), u"<P>one <A name=my_mark></A>Xtwo</P>");
}

TEST_F(BookmarkTest, CloseAddsNothing) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(component.SelectText(u"two"));
  user.WhenShown(u"frmBookmark", [](ui::Form& f) {
    ui::user::Type(Name(f), u"x");
    EXPECT_FALSE(ui::user::CloseBox(f));
  });
  InsertBookmark(component);
  EXPECT_EQ(Body(), u"<P>one two</P>");
}

// Choosing an entry fills the name and disables Add until the name differs.
TEST_F(BookmarkTest, ChoosingAnEntry) {
  Load(u"<P><A name=first>1</A> text <A name=second>2</A></P>");
  user.WhenShown(u"frmBookmark", [](ui::Form& f) {
    ASSERT_EQ(List(f).ListCount(), 2u);
    EXPECT_EQ(List(f).List(1), u"second");
    Choose(List(f), 1);
    EXPECT_EQ(Name(f).Text(), u"second");
    EXPECT_FALSE(Button(f, u"cmdAdd").Enabled());
    EXPECT_TRUE(Button(f, u"cmdDelete").Enabled());
    EXPECT_TRUE(Button(f, u"cmdRename").Enabled());
    EXPECT_TRUE(Button(f, u"cmdGoto").Enabled());
    ui::user::Type(Name(f), u"x");
    EXPECT_TRUE(Button(f, u"cmdAdd").Enabled());
    Close(f);
  });
  InsertBookmark(component);
}

// Delete takes the bookmark and keeps the text it marked: a bookmark alone gives way to its
// content, one that is also a link stays a link. The dialog stays open.
TEST_F(BookmarkTest, DeleteRemovesTheBookmarkAndKeepsItsText) {
  struct Case {
    const char* name;
    std::u16string first, after;
  };
  const Case cases[] = {
      {"bookmark", u"<A name=first>wrapped <B>text</B></A>", u"wrapped <B>text</B>"},
      {"bookmark and link", u"<A href=x.htm name=first>wrapped text</A>",
       u"<A href=x.htm>wrapped text</A>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>a " + c.first + u" b <A name=second>2</A></P>");
    user.WhenShown(u"frmBookmark", [&](ui::Form& f) {
      Choose(List(f), u"first");
      Click(Button(f, u"cmdDelete"));
      EXPECT_TRUE(f.Visible());
      EXPECT_EQ(Body(), u"<P>a " + c.after + u" b <A name=second>2</A></P>");
      ASSERT_EQ(List(f).ListCount(), 1u);
      EXPECT_EQ(List(f).List(0), u"second");
      EXPECT_EQ(Name(f).Text(), u"");
      Close(f);
    });
    InsertBookmark(component);
  }
}

// The new name goes to the document as typed, blanks and markup too; the name box shows
// it in identifier characters. Cancelling the input box changes nothing.
TEST_F(BookmarkTest, Rename) {
  struct Case {
    const char* name;
    std::optional<std::u16string> answer;
    std::u16string stored, list, box;
  };
  const Case cases[] = {
      {"blanks", u"new name", u"new name", u"new name", u"new_name"},
      {"markup", u"<b>\"x\"</b>", u"<b>\"x\"</b>", u"<b>\"x\"</b>", u"_b__x___b_"},
      {"cancelled", std::nullopt, u"old", u"old", u"old"},
      {"empty", u"", u"old", u"old", u"old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>x <A name=old>here</A></P>");
    user.AnswerInputBox(c.answer);
    user.WhenShown(u"frmBookmark", [&](ui::Form& f) {
      Choose(List(f), 0);
      Click(Button(f, u"cmdRename"));
      EXPECT_EQ(List(f).List(0), c.list);
      EXPECT_EQ(Name(f).Text(), c.box);
      Close(f);
    });
    InsertBookmark(component);
    ASSERT_EQ(user.InputBoxes().size(), 1u);
    EXPECT_EQ(user.InputBoxes()[0].prompt, u"Enter new name:");
    EXPECT_EQ(user.InputBoxes()[0].title, u"Rename Bookmark");
    EXPECT_EQ(user.InputBoxes()[0].defaultText, u"old");
    const auto anchor = ByTag(u"A");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->name(), c.stored);
    EXPECT_EQ(html::GetInnerHtml(*anchor), u"here");
    ExpectStableBody();
    user = {};
  }
}

TEST_F(BookmarkTest, GoToSelectsTheAnchorsText) {
  Load(u"<P>a <A name=first>one</A> b <A name=second>two words</A></P>");
  component.DOM().selection().empty();
  user.WhenShown(u"frmBookmark", [this](ui::Form& f) {
    Choose(List(f), 1);
    Click(Button(f, u"cmdGoto"));
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(component.SelectionRange().text(), u"two words");
    Close(f);
  });
  InsertBookmark(component);
}

// Names typed with markup never reach the document as markup.
TEST_F(BookmarkTest, TypedMarkupBecomesIdentifierCharacters) {
  Load(u"<P>one</P>");
  user.WhenShown(u"frmBookmark", [](ui::Form& f) {
    ui::user::Type(Name(f), u"<b>\"x\"</b>");
    Click(Button(f, u"cmdAdd"));
  });
  InsertBookmark(component);
  const auto anchor = ByTag(u"A");
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->name(), u"_b__x___b_");
  ExpectStableBody();
}

}  // namespace
}  // namespace quillet::dialogs
