// Ctrl+Backspace and Ctrl+Delete (words), Tab and Shift+Tab (table cells).
#include <gtest/gtest.h>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

class WordAndCellKeysTest : public ::testing::Test {
 protected:
  void Load(std::u16string_view body) {
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  }
  std::u16string Body() const { return editor.DOM().body()->innerHTML(); }
  std::u16string Selected() const { return editor.SelectionRange().text(); }
  // The caret just before or after the first occurrence of text.
  void CaretAt(std::u16string_view text, bool after) {
    ASSERT_TRUE(editor.SelectText(text)) << text::ToUtf8(text);
    const TextRange found = editor.SelectionRange();
    const Boundary at = after ? found.end() : found.start();
    editor.SelectRange(at, at);
  }
  EditingComponent editor{[](std::function<void()>) {}};
};

enum class WordKey { Backward, Forward };

struct WordCase {
  const char16_t* body;
  const char16_t* at;  // the caret stands before or after this text (or it is selected)
  enum { Before, After, Selecting } where;
  WordKey key;
  const char16_t* after;
};

TEST_F(WordAndCellKeysTest, WordDeletesAreOneUndoStepEach) {
  const WordCase cases[] = {
      // The word before the caret goes with the blanks after it.
      {u"<P>hello world again</P>", u"again", WordCase::Before, WordKey::Backward,
       u"\r\n<P>hello again</P>"},
      {u"<P>hello world</P>", u"world", WordCase::After, WordKey::Backward,
       u"\r\n<P>hello&nbsp;</P>"},
      {u"<P>hello world</P>", u"world", WordCase::Before, WordKey::Backward, u"\r\n<P>world</P>"},
      {u"<P>hello world</P>", u"lo", WordCase::Before, WordKey::Backward, u"\r\n<P>lo world</P>"},
      // The word after the caret goes up to its end, with the blanks before it.
      {u"<P>hello world</P>", u"hello", WordCase::Before, WordKey::Forward,
       u"\r\n<P>&nbsp;world</P>"},
      {u"<P>hello world</P>", u"hello", WordCase::After, WordKey::Forward, u"\r\n<P>hello</P>"},
      {u"<P>hello world</P>", u"hel", WordCase::After, WordKey::Forward, u"\r\n<P>hel world</P>"},
      // Words across formatting, and a selection that goes as it is.
      {u"<P>one <B>two</B> three</P>", u"two", WordCase::After, WordKey::Backward,
       u"\r\n<P>one &nbsp;three</P>"},
      {u"<P>one <B>two</B> three</P>", u"two", WordCase::Before, WordKey::Forward,
       u"\r\n<P>one &nbsp;three</P>"},
      {u"<P>hello world</P>", u"lo wo", WordCase::Selecting, WordKey::Backward,
       u"\r\n<P>helrld</P>"},
      {u"<P>hello world</P>", u"lo wo", WordCase::Selecting, WordKey::Forward,
       u"\r\n<P>helrld</P>"},
      // At a block's edge they join blocks as Backspace and Delete do.
      {u"<P>one</P><P>two</P>", u"two", WordCase::Before, WordKey::Backward, u"\r\n<P>onetwo</P>"},
      {u"<P>one</P><P>two</P>", u"one", WordCase::After, WordKey::Forward, u"\r\n<P>onetwo</P>"},
      // A cell's edge stops them.
      {u"<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>", u"b", WordCase::Before, WordKey::Backward,
       u"\r\n<TABLE>\r\n<TR>\r\n<TD>a</TD>\r\n<TD>b</TD></TR></TABLE>"},
      {u"<TABLE><TR><TD>a b</TD><TD>c</TD></TR></TABLE>", u"b", WordCase::After, WordKey::Backward,
       u"\r\n<TABLE>\r\n<TR>\r\n<TD>a&nbsp;</TD>\r\n<TD>c</TD></TR></TABLE>"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body) + " at " + text::ToUtf8(c.at));
    Load(c.body);
    const std::u16string original = Body();
    if (c.where == WordCase::Selecting) {
      ASSERT_TRUE(editor.SelectText(c.at));
    } else {
      CaretAt(c.at, c.where == WordCase::After);
    }
    if (c.key == WordKey::Backward) {
      editor.DeleteWordBackward();
    } else {
      editor.DeleteWordForward();
    }
    EXPECT_EQ(Body(), c.after);
    if (Body() == original) continue;
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(Body(), original);
    EXPECT_EQ(editor.QueryStatus(DECMD_UNDO), kDisabled);
  }
}

TEST_F(WordAndCellKeysTest, TypingAroundAWordDeleteUndoesInItsOwnSteps) {
  Load(u"<P>&nbsp;</P>");
  editor.TypeText(u"hello world");
  editor.DeleteWordBackward();
  editor.TypeText(u"there");
  EXPECT_EQ(Body(), u"\r\n<P>hello there</P>");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>hello&nbsp;</P>");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>hello world</P>");
  editor.ExecCommand(DECMD_REDO);
  EXPECT_EQ(Body(), u"\r\n<P>hello&nbsp;</P>");
}

constexpr char16_t kGrid[] =
    u"<TABLE><TR><TD>a</TD><TD>b c</TD></TR><TR><TD>&nbsp;</TD><TD>d</TD></TR></TABLE>";

TEST_F(WordAndCellKeysTest, TabAndShiftTabGoFromCellToCell) {
  Load(kGrid);
  const std::u16string original = Body();
  CaretAt(u"a", true);
  ASSERT_TRUE(editor.PressTab(false));
  EXPECT_EQ(Selected(), u"b c");  // a cell's content is selected
  ASSERT_TRUE(editor.PressTab(false));
  EXPECT_TRUE(editor.SelectionRange().collapsed());  // an empty one gets a caret
  editor.TypeText(u"x");
  EXPECT_NE(Body().find(u"<TD>x</TD>"), std::u16string::npos) << text::ToUtf8(Body());
  ASSERT_TRUE(editor.PressTab(true));
  EXPECT_EQ(Selected(), u"b c");
  ASSERT_TRUE(editor.PressTab(true));
  EXPECT_EQ(Selected(), u"a");
  // Shift+Tab in the first cell: the selection stays, nothing changes.
  const std::u16string before = Body();
  ASSERT_TRUE(editor.PressTab(true));
  EXPECT_EQ(Selected(), u"a");
  EXPECT_EQ(Body(), before);
  // A selection over two cells goes on from the cell where it ends.
  ASSERT_TRUE(editor.SelectText(u"a"));
  const Boundary start = editor.SelectionRange().start();
  ASSERT_TRUE(editor.SelectText(u"c"));
  editor.SelectRange(start, editor.SelectionRange().end());
  ASSERT_TRUE(editor.PressTab(false));
  EXPECT_EQ(Selected(), u"x");
  EXPECT_NE(Body(), original);
}

TEST_F(WordAndCellKeysTest, TabOutsideATableDoesNothing) {
  Load(u"<P>one</P>");
  CaretAt(u"one", true);
  EXPECT_FALSE(editor.PressTab(false));
  EXPECT_FALSE(editor.PressTab(true));
  EXPECT_EQ(Body(), u"\r\n<P>one</P>");
  EXPECT_EQ(editor.QueryStatus(DECMD_UNDO), kDisabled);
}

struct RowCase {
  const char16_t* body;
  const char16_t* lastText;  // the caret goes after it, in the last cell
  const char16_t* after;     // the body once Tab added the row and "z" was typed
};

TEST_F(WordAndCellKeysTest, TabInTheLastCellAddsARowAsOneUndoStep) {
  const RowCase cases[] = {
      {u"<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>", u"b",
       u"\r\n<TABLE>\r\n<TR>\r\n<TD>a</TD>\r\n<TD>b</TD></TR>\r\n<TR>\r\n<TD>z</TD>\r\n<TD>&nbsp;</"
       u"TD></TR></TABLE>"},
      // The new row repeats the last row's columns.
      {u"<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD colspan=2>c</TD></TR></TABLE>", u"c",
       u"\r\n<TABLE>\r\n<TR>\r\n<TD>a</TD>\r\n<TD>b</TD></TR>\r\n<TR>\r\n<TD "
       u"colspan=2>c</TD></TR>\r\n<TR>\r\n<TD colspan=2>z</TD></TR></TABLE>"},
      // A table in a cell gets its own row; the outer table stays as it is.
      {u"<TABLE><TR><TD><TABLE><TR><TD>in</TD></TR></TABLE></TD><TD>out</TD></TR></TABLE>", u"in",
       u"\r\n<TABLE>\r\n<TR>\r\n<TD>\r\n<TABLE>\r\n<TR>\r\n<TD>in</TD></TR>\r\n<TR>\r\n<TD>z</TD></"
       u"TR></TABLE></TD>\r\n<TD>out</TD></TR></TABLE>"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = Body();
    CaretAt(c.lastText, true);
    ASSERT_TRUE(editor.PressTab(false));
    EXPECT_TRUE(editor.SelectionRange().collapsed());
    editor.TypeText(u"z");
    EXPECT_EQ(Body(), c.after);
    editor.ExecCommand(DECMD_UNDO);  // the typing
    editor.ExecCommand(DECMD_UNDO);  // the row
    EXPECT_EQ(Body(), original);
    EXPECT_EQ(editor.QueryStatus(DECMD_UNDO), kDisabled);
  }
}

}  // namespace
}  // namespace quillet::editing
