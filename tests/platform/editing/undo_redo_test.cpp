// Undo and redo sequences of the editing component: typing, Enter, commands and changes
// made as one step (what a dialog does), with the selection each step brings back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

enum class Act { Type, Enter, Undo, Redo, Bold, DialogChange, UnchangedDialog };

struct Action {
  Act act;
  const char16_t* text = u"";  // Type: the text; Bold: the text selected first
};

struct UndoCase {
  const char* name;
  const char16_t* body;
  const char16_t* caretAfter;  // the caret starts after this text
  std::vector<Action> actions;
  const char16_t* after;
  bool canUndo;
  bool canRedo;
  const char16_t* selected = u"";  // the selection's text at the end
};

class UndoRedoTest : public ::testing::Test {
 protected:
  void Load(std::u16string_view body) {
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  }
  std::u16string Body() const { return editor.DOM().body()->innerHTML(); }
  void CaretAfter(std::u16string_view text) {
    ASSERT_TRUE(editor.SelectText(text));
    const Boundary end = editor.SelectionRange().end();
    editor.SelectRange(end, end);
  }
  void Run(const Action& a) {
    switch (a.act) {
      case Act::Type:
        return editor.TypeText(a.text);
      case Act::Enter:
        return editor.PressEnter();
      case Act::Undo:
        editor.ExecCommand(DECMD_UNDO);
        return;
      case Act::Redo:
        editor.ExecCommand(DECMD_REDO);
        return;
      case Act::Bold:
        ASSERT_TRUE(editor.SelectText(a.text));
        editor.ExecCommand(DECMD_BOLD);
        return;
      case Act::DialogChange:
        // What a dialog does: writes through the object model as one step.
        return editor.ChangeAsOneStep([&] {
          Element& first = *editor.DOM().body()->childNodes().front()->asElement();
          first.setInnerHTML(u"changed <I>here</I>");
        });
      case Act::UnchangedDialog:
        return editor.ChangeAsOneStep([] {});
    }
  }
  EditingComponent editor{[](std::function<void()>) {}};
};

TEST_F(UndoRedoTest, Sequences) {
  const Action type{Act::Type, u" two"};
  const Action undo{Act::Undo};
  const Action redo{Act::Redo};
  const UndoCase cases[] = {
      {"redo brings the typing back",
       u"<P>one</P>",
       u"one",
       {type, undo, redo},
       u"\r\n<P>one two</P>",
       true,
       false},
      {"undo after redo takes it back again",
       u"<P>one</P>",
       u"one",
       {type, undo, redo, undo},
       u"\r\n<P>one</P>",
       false,
       true},
      {"typing after an undo drops the redo",
       u"<P>one</P>",
       u"one",
       {type, undo, {Act::Type, u"!"}},
       u"\r\n<P>one!</P>",
       true,
       false},
      {"nothing to redo without an undo",
       u"<P>one</P>",
       u"one",
       {type, redo},
       u"\r\n<P>one two</P>",
       true,
       false},
      {"steps are redone in the order they were made",
       u"<P>one</P>",
       u"one",
       {type, {Act::Enter}, {Act::Type, u"x"}, undo, undo, undo, redo, redo},
       u"\r\n<P>one two</P>\r\n<P>&nbsp;</P>",
       true,
       true},
      {"redo after a dialog's change",
       u"<P>one</P><P>two</P>",
       u"two",
       {{Act::DialogChange}, undo, redo},
       u"\r\n<P>changed <I>here</I></P>\r\n<P>two</P>",
       true,
       false},
      {"a dialog that changes nothing keeps the redo",
       u"<P>one</P>",
       u"one",
       {type, undo, {Act::UnchangedDialog}, redo},
       u"\r\n<P>one two</P>",
       true,
       false},
      {"a command's selection comes back with its redo",
       u"<P>one two</P>",
       u"one",
       {{Act::Bold, u"two"}, undo, redo},
       u"\r\n<P>one <B>two</B></P>",
       true,
       false,
       u"two"},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.body);
    CaretAfter(c.caretAfter);
    for (const Action& a : c.actions)
      Run(a);
    EXPECT_EQ(Body(), c.after) << text::ToUtf8(Body());
    EXPECT_EQ(editor.QueryStatus(DECMD_UNDO), c.canUndo ? kEnabled : kDisabled);
    EXPECT_EQ(editor.QueryStatus(DECMD_REDO), c.canRedo ? kEnabled : kDisabled);
    EXPECT_EQ(editor.SelectionRange().text(), c.selected);
  }
}

// The caret stands where the redone change left it: typing goes on after the redone text,
// and after a redone Enter at the start of the new paragraph.
TEST_F(UndoRedoTest, CaretAfterRedo) {
  Load(u"<P>one</P><P>end</P>");
  CaretAfter(u"one");
  editor.TypeText(u" two");
  editor.ExecCommand(DECMD_UNDO);
  editor.ExecCommand(DECMD_REDO);
  editor.TypeText(u"!");
  EXPECT_EQ(Body(), u"\r\n<P>one two!</P>\r\n<P>end</P>");

  CaretAfter(u"end");
  editor.PressEnter();
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>one two!</P>\r\n<P>end</P>");
  editor.ExecCommand(DECMD_REDO);
  editor.TypeText(u"new");
  EXPECT_EQ(Body(), u"\r\n<P>one two!</P>\r\n<P>end</P>\r\n<P>new</P>");
}

// A new document starts without anything to undo or redo.
TEST_F(UndoRedoTest, LoadingDropsTheRedo) {
  Load(u"<P>one</P>");
  CaretAfter(u"one");
  editor.TypeText(u"x");
  editor.ExecCommand(DECMD_UNDO);
  ASSERT_EQ(editor.QueryStatus(DECMD_REDO), kEnabled);
  Load(u"<P>one</P>");
  EXPECT_EQ(editor.QueryStatus(DECMD_REDO), kDisabled);
  EXPECT_EQ(editor.QueryStatus(DECMD_UNDO), kDisabled);
}

}  // namespace
}  // namespace quillet::editing
