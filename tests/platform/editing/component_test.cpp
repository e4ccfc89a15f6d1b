/*
 * Exercises EditingComponent through its public calls: each test loads HTML, puts a text
 * selection, control selection or caret somewhere, runs commands or simulated keys, then compares
 * the body's serialized innerHTML, QueryStatus values and the selected text with expected values.
 * The ComponentTest fixture builds the component with a poster that only queues work in posted, so
 * deferred work such as the DocumentComplete callback runs only when a test calls the queued
 * function itself. The one test without the fixture drains the thread's UI loop instead. Most
 * tests also undo and expect the body to match its earlier serialization exactly, so undo is
 * checked as a full restore.
 */
#include <gtest/gtest.h>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::editing {
namespace {

class ComponentTest : public ::testing::Test {
 protected:
  // Wraps the fragment in HTML and BODY tags before passing it to DocumentHTML, so each call in a
  // loop starts the test from a fresh full document.
  void Load(std::u16string_view body) {
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  }
  // The expectations show this serialization putting CR LF before each block tag, as in \r\n<P>,
  // which is why every expected body starts with it.
  std::u16string Body() const { return editor.DOM().body()->innerHTML(); }
  // Plain text of the current selection, used to check that commands and undo leave the same text
  // selected.
  std::u16string Selected() const { return editor.SelectionRange().text(); }
  // The poster given here only stores each piece of work and never runs it, so a test decides when
  // deferred work happens.
  EditingComponent editor{
      [this](std::function<void()> work) { posted.push_back(std::move(work)); }};
  // Work deferred by editor, in posting order; nothing clears it during a test.
  std::vector<std::function<void()>> posted;
};

// DocumentHTML must not call DocumentComplete directly: the call arrives as exactly one posted
// task and the count reaches 1 only when that task runs. An empty body is also given a paragraph
// holding a non-breaking space.
TEST_F(ComponentTest, DocumentCompleteIsPostedAndEmptyBodyGetsAParagraph) {
  int completes = 0;
  editor.DocumentComplete = [&] { ++completes; };
  editor.DocumentHTML(u"<HTML><BODY></BODY></HTML>");
  EXPECT_EQ(completes, 0);
  ASSERT_EQ(posted.size(), 1u);
  posted.front()();
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Body(), u"\r\n<P>&nbsp;</P>");
}

// Without a poster the component defers to the thread loop; stale posted work is discarded first
// so that DoEvents runs what this DocumentHTML posted, and the flag turns true only after
// DoEvents.
TEST(ComponentLoopTest, DocumentCompleteRunsOnTheThreadLoop) {
  ui::ThreadLoop().DiscardPosted();
  EditingComponent editor;
  bool complete = false;
  editor.DocumentComplete = [&] { complete = true; };
  editor.DocumentHTML(u"<P>a</P>");
  EXPECT_FALSE(complete);
  ui::ThreadLoop().DoEvents();
  EXPECT_TRUE(complete);
}

// One toggle case: the body before, the text to select, the command, the body expected after it
// and the QueryStatus value expected right after the command.
struct InlineCase {
  const char16_t* before;
  const char16_t* select;
  int command;
  const char16_t* after;
  int statusAfter;
};

TEST_F(ComponentTest, InlineCommandsToggleAndUndo) {
  // The third case unbolds part of a bold run: the B element is split so that three stays bold,
  // and the status falls to kEnabled because the selection is no longer bold.
  const InlineCase cases[] = {
      {u"<P>one two three</P>", u"two", DECMD_BOLD, u"\r\n<P>one <B>two</B> three</P>", kLatched},
      {u"<P>one <B>two</B> three</P>", u"two", DECMD_BOLD, u"\r\n<P>one two three</P>", kEnabled},
      {u"<P>one <B>two three</B></P>", u"two", DECMD_BOLD, u"\r\n<P>one two<B> three</B></P>",
       kEnabled},
      {u"<P>one two three</P>", u"one two", DECMD_ITALIC, u"\r\n<P><I>one two</I> three</P>",
       kLatched},
      {u"<P>ab cd</P>", u"cd", DECMD_UNDERLINE, u"\r\n<P>ab <U>cd</U></P>", kLatched},
  };
  // Each case is checked in both directions: the command must give the expected body and status
  // with the same text still selected, and DECMD_UNDO must restore the saved markup and the
  // selection.
  for (const InlineCase& c : cases) {
    Load(c.before);
    ASSERT_TRUE(editor.SelectText(c.select));
    // Taken after selecting, so undo is compared against the exact state the command started from.
    const std::u16string html = Body();
    editor.ExecCommand(c.command);
    EXPECT_EQ(Body(), c.after);
    EXPECT_EQ(editor.QueryStatus(c.command), c.statusAfter);
    EXPECT_EQ(Selected(), c.select);
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(Body(), html);
    EXPECT_EQ(Selected(), c.select);
  }
}

TEST_F(ComponentTest, StyleChosenAtTheCaretAppliesToTypedText) {
  Load(u"<P>&nbsp;</P>");
  editor.TypeText(u"one ");
  EXPECT_EQ(editor.QueryStatus(DECMD_BOLD), kEnabled);
  editor.ExecCommand(DECMD_BOLD);
  EXPECT_EQ(editor.QueryStatus(DECMD_BOLD), kLatched);
  // The typed trailing space is still written as &nbsp; here; once two follows it the body shows a
  // plain space.
  EXPECT_EQ(Body(), u"\r\n<P>one&nbsp;</P>");
  editor.TypeText(u"two");
  editor.TypeText(u"x");
  EXPECT_EQ(Body(), u"\r\n<P>one <B>twox</B></P>");
  EXPECT_EQ(editor.QueryStatus(DECMD_BOLD), kLatched);
  editor.ExecCommand(DECMD_BOLD);
  editor.ExecCommand(DECMD_ITALIC);
  editor.TypeText(u"y");
  EXPECT_EQ(Body(), u"\r\n<P>one <B>twox</B><I>y</I></P>");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>&nbsp;</P>");
}

TEST_F(ComponentTest, FontCommandsAndValues) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(editor.SelectText(u"two"));
  // With no font set on the selection the name comes back as a VT_NULL variant, the same result as
  // for the mixed selection at the end.
  EXPECT_EQ(editor.ExecCommand(DECMD_GETFONTNAME).Type(), com::VT_NULL);
  editor.ExecCommand(DECMD_SETFONTNAME, kExecDontPrompt, com::Variant(u"Arial"));
  // Size is passed as a 16-bit integer here and as a string further on; DECMD_GETFONTSIZE returns
  // a 32-bit integer either way.
  editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, com::Variant(std::int16_t{4}));
  editor.ExecCommand(DECMD_SETFORECOLOR, kExecDontPrompt, com::Variant(u"#FF0000"));
  // Name, size and color set one after another on the same selection share a single FONT element.
  EXPECT_EQ(Body(), u"\r\n<P>one <FONT face=Arial size=4 color=#FF0000>two</FONT></P>");
  EXPECT_EQ(editor.ExecCommand(DECMD_GETFONTNAME), com::Variant(u"Arial"));
  EXPECT_EQ(editor.ExecCommand(DECMD_GETFONTSIZE), com::Variant(std::int32_t{4}));
  editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, com::Variant(u"2"));
  EXPECT_EQ(editor.ExecCommand(DECMD_GETFONTSIZE), com::Variant(std::int32_t{2}));
  // The background color joins the existing FONT as a style attribute instead of adding another
  // element.
  editor.ExecCommand(DECMD_SETBACKCOLOR, kExecDontPrompt, com::Variant(u"yellow"));
  EXPECT_EQ(Body(),
            u"\r\n<P>one <FONT face=Arial size=2 color=#FF0000 "
            u"style=\"background-color: yellow\">two</FONT></P>");
  ASSERT_TRUE(editor.SelectText(u"one two"));
  EXPECT_EQ(editor.ExecCommand(DECMD_GETFONTNAME).Type(), com::VT_NULL);  // mixed
}

// With a caret a font leaves the text around it alone and waits for the typed text; a font
// already in force there, a moved caret or a new document drop it.
TEST_F(ComponentTest, FontChosenAtTheCaretAppliesToTypedText) {
  // The whole body sits in a FONT with face Arial, so the Arial chosen at the caret is already in
  // force and is dropped, while size and color wait for typed text: the markup stays unchanged,
  // yet GETFONTSIZE already reports the pending 4.
  Load(u"<FONT face=Arial><P>one</P></FONT>");
  editor.ExecCommand(DECMD_SETFONTNAME, kExecDontPrompt, com::Variant(u"Arial"));
  editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, com::Variant(std::int16_t{4}));
  editor.ExecCommand(DECMD_SETFORECOLOR, kExecDontPrompt, com::Variant(u"red"));
  EXPECT_EQ(Body(), u"<FONT face=Arial>\r\n<P>one</P></FONT>");
  EXPECT_EQ(editor.ExecCommand(DECMD_GETFONTSIZE), com::Variant(std::int32_t{4}));
  // The typed x gets a FONT holding only size and color, placed before one because the caret of a
  // freshly loaded document sits at its start.
  editor.TypeText(u"x");
  EXPECT_EQ(Body(), u"<FONT face=Arial>\r\n<P><FONT size=4 color=red>x</FONT>one</P></FONT>");
  // Undo removes the typed text together with the font that was pending for it.
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"<FONT face=Arial>\r\n<P>one</P></FONT>");

  // A pending size followed by a new selection is dropped: typing over one gives a plain z.
  editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, com::Variant(u"5"));
  ASSERT_TRUE(editor.SelectText(u"one"));
  editor.TypeText(u"z");
  EXPECT_EQ(Body(), u"<FONT face=Arial>\r\n<P>z</P></FONT>");
  // A size pending when a new document loads is dropped as well, so y arrives without a FONT.
  editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, com::Variant(u"5"));
  Load(u"<P>two</P>");
  editor.TypeText(u"y");
  EXPECT_EQ(Body(), u"\r\n<P>ytwo</P>");
}

// Select-all turns both paragraphs into items of one UL; the UL status latches while ORDERLIST
// stays only enabled, and undo brings the paragraphs back. OUTDENT is disabled until INDENT wraps
// the centered paragraph in a BLOCKQUOTE, and OUTDENT then removes only the wrapper, leaving
// align=center.
TEST_F(ComponentTest, BlockCommands) {
  Load(u"<P>a</P><P>b</P>");
  editor.ExecCommand(DECMD_SELECTALL);
  editor.ExecCommand(DECMD_UNORDERLIST);
  EXPECT_EQ(Body(), u"\r\n<UL>\r\n<LI>a</LI>\r\n<LI>b</LI></UL>");
  EXPECT_EQ(editor.QueryStatus(DECMD_UNORDERLIST), kLatched);
  EXPECT_EQ(editor.QueryStatus(DECMD_ORDERLIST), kEnabled);
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>a</P>\r\n<P>b</P>");
  ASSERT_TRUE(editor.SelectText(u"b"));
  editor.ExecCommand(DECMD_JUSTIFYCENTER);
  EXPECT_EQ(editor.QueryStatus(DECMD_JUSTIFYCENTER), kLatched);
  EXPECT_EQ(editor.QueryStatus(DECMD_OUTDENT), kDisabled);
  editor.ExecCommand(DECMD_INDENT);
  EXPECT_EQ(Body(), u"\r\n<P>a</P>\r\n<BLOCKQUOTE>\r\n<P align=center>b</P></BLOCKQUOTE>");
  editor.ExecCommand(DECMD_OUTDENT);
  EXPECT_EQ(Body(), u"\r\n<P>a</P>\r\n<P align=center>b</P>");
}

// Typing into the nbsp paragraph replaces the nbsp. The first Backspace deletes x and the second
// removes the emptied paragraph; the single undo gives back the state after the first Backspace,
// an empty paragraph, so the last Backspace is an undo step of its own.
TEST_F(ComponentTest, TypingEnterBackspaceAndUndo) {
  Load(u"<P>&nbsp;</P>");
  editor.TypeText(u"H");
  editor.TypeText(u"i");
  EXPECT_EQ(Body(), u"\r\n<P>Hi</P>");
  editor.PressEnter();
  editor.TypeText(u"x");
  EXPECT_EQ(Body(), u"\r\n<P>Hi</P>\r\n<P>x</P>");
  editor.PressBackspace();
  editor.PressBackspace();
  EXPECT_EQ(Body(), u"\r\n<P>Hi</P>");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>Hi</P>\r\n<P>&nbsp;</P>");
}

// Enter and a paragraph join must each touch only the paragraphs involved: three is a TextRange
// taken before the edits and must still read three after every edit and undo. After each undo the
// caret returns to where the edit happened, checked by stretching a range from it.
TEST_F(ComponentTest, EnterAndJoinUndoOnlyTheirParagraphs) {
  Load(u"<P>one</P><P>two</P><P>three</P>");
  const std::u16string original = Body();
  ASSERT_TRUE(editor.SelectText(u"three"));
  const TextRange three = editor.SelectionRange();  // kept across the edits
  ASSERT_TRUE(editor.SelectText(u"tw"));
  const Boundary caret = editor.SelectionRange().end();
  // Collapsing on the end of tw puts the caret between w and o, where Enter splits two.
  editor.SelectRange(caret, caret);
  editor.PressEnter();
  EXPECT_EQ(Body(), u"\r\n<P>one</P>\r\n<P>tw</P>\r\n<P>o</P>\r\n<P>three</P>");
  EXPECT_EQ(three.text(), u"three");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), original);
  EXPECT_EQ(three.text(), u"three");
  TextRange after = editor.SelectionRange();
  // MoveStart returns how far it actually moved, so -2 shows two characters lay before the
  // restored caret, and they read tw.
  EXPECT_EQ(after.MoveStart(u"character", -2), -2);
  EXPECT_EQ(after.text(), u"tw");

  ASSERT_TRUE(editor.SelectText(u"three"));
  const Boundary start = editor.SelectionRange().start();
  editor.SelectRange(start, start);
  // Backspace at the start of a paragraph joins it to the one before instead of deleting a
  // character.
  editor.PressBackspace();
  EXPECT_EQ(Body(), u"\r\n<P>one</P>\r\n<P>twothree</P>");
  EXPECT_EQ(three.text(), u"three");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), original);
  EXPECT_EQ(three.text(), u"three");
  TextRange back = editor.SelectionRange();
  // moveEnd reports the 5 characters it moved, so the caret came back to the start of three.
  EXPECT_EQ(back.moveEnd(u"character", 5), 5);
  EXPECT_EQ(back.text(), u"three");
}

// Enter at the end of an item opens another item; Enter in the empty item that follows leaves the
// list and puts the caret in a new paragraph after it. Enter between a and ft then splits that
// paragraph into a and fter.
TEST_F(ComponentTest, EnterSplitsParagraphsAndEndsLists) {
  Load(u"<UL><LI>one</LI></UL>");
  ASSERT_TRUE(editor.SelectText(u"one"));
  const Boundary end = editor.SelectionRange().end();
  editor.SelectRange(end, end);
  editor.PressEnter();
  editor.TypeText(u"two");
  EXPECT_EQ(Body(), u"\r\n<UL>\r\n<LI>one</LI>\r\n<LI>two</LI></UL>");
  editor.PressEnter();
  editor.PressEnter();  // an empty last item ends the list
  editor.TypeText(u"after");
  EXPECT_EQ(Body(), u"\r\n<UL>\r\n<LI>one</LI>\r\n<LI>two</LI></UL>\r\n<P>after</P>");
  ASSERT_TRUE(editor.SelectText(u"ft"));
  const Boundary mid = editor.SelectionRange().start();
  editor.SelectRange(mid, mid);
  editor.PressEnter();
  EXPECT_EQ(Body(), u"\r\n<UL>\r\n<LI>one</LI>\r\n<LI>two</LI></UL>\r\n<P>a</P>\r\n<P>fter</P>");
}

// Typing over a control selection replaces the image with the typed text, and pasting the copied
// image brings it back after the dash. Two undos take back the paste and the typing, and the
// selection returns to a Control selection.
TEST_F(ComponentTest, TypingOverASelectedObjectReplacesIt) {
  Load(u"<P>a<IMG src=x.gif>b</P>");
  // Finds the IMG by tag; the loop keeps the last match, which here is the only image.
  engine::ElementPtr img;
  for (const auto& e : editor.DOM().all())
    if (e->tagId() == engine::TagId::IMG) img = e;
  editor.SelectControl(img);
  editor.ExecCommand(DECMD_COPY);
  editor.TypeText(u"-");
  EXPECT_EQ(Body(), u"\r\n<P>a-b</P>");
  editor.ExecCommand(DECMD_PASTE);
  EXPECT_EQ(Body(), u"\r\n<P>a-<IMG src=x.gif>b</P>");
  editor.ExecCommand(DECMD_UNDO);
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>a<IMG src=x.gif>b</P>");
  EXPECT_EQ(editor.DOM().selection().Type(), u"Control");
}

// A run of typing with a Backspace inside it is one undo step: a single DECMD_UNDO clears all of
// it, after which undo is disabled. kept, a range over two taken before typing, reads two
// throughout, so edits earlier in the paragraph do not push its ends off the word.
TEST_F(ComponentTest, TypingBurstIsOneUndoStepAndKeepsOtherRanges) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(editor.SelectText(u"two"));
  const TextRange kept = editor.SelectionRange();
  ASSERT_TRUE(editor.SelectText(u"one"));
  const Boundary afterOne = editor.SelectionRange().end();
  editor.SelectRange(afterOne, afterOne);
  editor.TypeText(u"!");
  editor.TypeText(u" ");
  editor.TypeText(u" ");
  editor.PressBackspace();
  editor.TypeText(u"?");
  // Trace: one, then !, a space and a second space; Backspace removes the second space and ?
  // follows, giving one! ? before the untouched two.
  EXPECT_EQ(Body(), u"\r\n<P>one! ? two</P>");
  EXPECT_EQ(kept.text(), u"two");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>one two</P>");
  EXPECT_EQ(kept.text(), u"two");
  TextRange caret = editor.SelectionRange();
  // After undo the caret is collapsed right after one: moving its start back three characters
  // selects exactly one.
  EXPECT_TRUE(caret.collapsed());
  EXPECT_EQ(caret.MoveStart(u"character", -3), -3);
  EXPECT_EQ(caret.text(), u"one");
  EXPECT_EQ(editor.QueryStatus(DECMD_UNDO), kDisabled);
}

// Backspace at the start of cd joins it into ab; at the start of cell y it must leave cell x
// whole. Delete then removes y, and selecting everything and typing replaces paragraph and table
// with one paragraph.
TEST_F(ComponentTest, DeletingAcrossBlocksAndCells) {
  Load(u"<P>ab</P><P>cd</P><TABLE><TR><TD>x</TD><TD>y</TD></TR></TABLE>");
  ASSERT_TRUE(editor.SelectText(u"c"));
  const Boundary c = editor.SelectionRange().start();
  editor.SelectRange(c, c);
  editor.PressBackspace();  // joins the paragraphs
  EXPECT_EQ(Body(), u"\r\n<P>abcd</P>\r\n<TABLE>\r\n<TR>\r\n<TD>x</TD>\r\n<TD>y</TD></TR></TABLE>");
  ASSERT_TRUE(editor.SelectText(u"y"));
  const Boundary y = editor.SelectionRange().start();
  editor.SelectRange(y, y);
  editor.PressBackspace();  // a cell's start does not reach into the cell before
  EXPECT_NE(Body().find(u"<TD>x</TD>"), std::u16string::npos);
  // Delete after the caret at the start of y removes y, and the test expects the cell left with no
  // content at all, not an nbsp.
  editor.PressDelete();
  EXPECT_NE(Body().find(u"<TD></TD>"), std::u16string::npos) << text::ToUtf8(Body());
  editor.ExecCommand(DECMD_SELECTALL);
  editor.TypeText(u"new");
  // Typing over a selection of the whole body leaves just one paragraph holding the typed text,
  // with the table gone.
  EXPECT_EQ(Body(), u"\r\n<P>new</P>");
}

// DisplayChanged fires once for each selection change, formatting command and typed text in this
// sequence. The handler is attached after Load, so whatever loading does is not counted; Busy is
// false once the calls have returned.
TEST_F(ComponentTest, DisplayChangedFollowsSelectionAndContent) {
  Load(u"<P>one</P>");
  int changes = 0;
  editor.DisplayChanged = [&] { ++changes; };
  ASSERT_TRUE(editor.SelectText(u"one"));
  EXPECT_EQ(changes, 1);
  editor.ExecCommand(DECMD_BOLD);
  EXPECT_EQ(changes, 2);
  editor.TypeText(u"x");
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(editor.Busy());
}

TEST_F(ComponentTest, CopyPasteRoundTripAndCut) {
  Load(u"<P>one <B>two</B> three</P>");
  // With only the caret of a freshly loaded document, copy is disabled; copying the selected two
  // then enables paste.
  EXPECT_EQ(editor.QueryStatus(DECMD_COPY), kDisabled);
  ASSERT_TRUE(editor.SelectText(u"two"));
  editor.ExecCommand(DECMD_COPY);
  EXPECT_EQ(editor.QueryStatus(DECMD_PASTE), kEnabled);
  ASSERT_TRUE(editor.SelectText(u"three"));
  editor.ExecCommand(DECMD_PASTE);
  // Pasting over three replaces it with two and keeps the B markup that was copied with it.
  EXPECT_EQ(Body(), u"\r\n<P>one <B>two</B> <B>two</B></P>");
  ASSERT_TRUE(editor.SelectText(u"one "));
  editor.ExecCommand(DECMD_CUT);
  // Cut removes one together with its trailing space, and undo puts both back.
  EXPECT_EQ(Body(), u"\r\n<P><B>two</B> <B>two</B></P>");
  editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(Body(), u"\r\n<P>one <B>two</B> <B>two</B></P>");
}

// Selecting an element as a control makes the selection type Control, and createRange then yields
// the ControlRange alternative of its variant, whose common parent is the image itself. Inline
// formatting such as BOLD is disabled for a control selection.
TEST_F(ComponentTest, ControlSelection) {
  Load(u"<P>a<IMG src=x.gif>b</P>");
  engine::ElementPtr img;
  for (const auto& e : editor.DOM().all())
    if (e->tagId() == engine::TagId::IMG) img = e;
  editor.SelectControl(img);
  EXPECT_EQ(editor.DOM().selection().Type(), u"Control");
  auto range = editor.DOM().selection().createRange();
  ASSERT_TRUE(std::holds_alternative<ControlRange>(range));
  EXPECT_EQ(std::get<ControlRange>(range).commonParentElement(), img);
  EXPECT_EQ(editor.QueryStatus(DECMD_BOLD), kDisabled);
}

TEST_F(ComponentTest, FindSelectsTheNextMatch) {
  Load(u"<P>Cat cat</P><P>CAT</P>");
  // With a value and no prompt, DECMD_FINDTEXT returns true and selects the first match; Cat
  // matching cat shows the search ignores case.
  EXPECT_EQ(editor.ExecCommand(DECMD_FINDTEXT, kExecDontPrompt, com::Variant(u"cat")),
            com::Variant(true));
  EXPECT_EQ(Selected(), u"Cat");
  // Each FindNext with false continues after the current selection, moving from Cat to cat and
  // then to CAT in the next paragraph.
  editor.FindNext(u"cat", false);
  EXPECT_EQ(Selected(), u"cat");
  editor.FindNext(u"cat", false);
  EXPECT_EQ(Selected(), u"CAT");
  EXPECT_TRUE(editor.FindNext(u"cat", true));  // wraps to the start
  EXPECT_EQ(Selected(), u"cat");
  // A word that appears nowhere makes FindNext return false.
  EXPECT_FALSE(editor.FindNext(u"dog", false));
}

// Without a value, DECMD_FINDTEXT shows the frmFind form; the scripted user, hosted on this thread
// by the scoped host, fills txtFind, clicks Find Next and then Cancel, and by the time ExecCommand
// returns the match is selected.
TEST_F(ComponentTest, FindDialog) {
  Load(u"<P>alpha beta</P>");
  ui::ScriptedUser user;
  ui::ScopedThreadHost host(user);
  user.WhenShown(u"frmFind", [](ui::Form& form) {
    ui::user::ReplaceText(form.Get<ui::TextBox>(u"txtFind"), u"beta");
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdFindNext"));
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdCancel"));
  });
  editor.ExecCommand(DECMD_FINDTEXT);
  EXPECT_EQ(Selected(), u"beta");
}

// The table: row 0 "a" (two columns) and "b" (two rows); row 1 "c", "d"; row 2 "e", "f", "g".
struct TableCase {
  // The cell whose text is selected before the command.
  const char16_t* from;
  const char16_t* to;  // null: the caret in "from"
  int command;
  // Only the rows are compared: rows strips line breaks and the TABLE tags from the body first.
  const char16_t* after;
};

// Each table command runs on a fresh copy of a table using colspan and rowspan; it must be
// disabled while the caret is in the paragraph before the table, enabled in the chosen cell, give
// the expected rows, and undo to the exact earlier body.
TEST_F(ComponentTest, TableCommandsKeepSpans) {
  const std::u16string table =
      u"<TABLE><TR><TD colspan=2>a</TD><TD rowspan=2>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR>"
      u"<TR><TD>e</TD><TD>f</TD><TD>g</TD></TR></TABLE>";
  // Inserting a column at c, the first grid column, adds a cell at the start of every row; at d, a
  // column that a spans, a's colspan grows to 3 and the rows below get a new cell.
  const TableCase cases[] = {
      {u"c", nullptr, DECMD_INSERTCOL,
       u"<TR><TD>&nbsp;</TD><TD colspan=2>a</TD><TD rowspan=2>b</TD></TR><TR><TD>&nbsp;</TD>"
       u"<TD>c</TD><TD>d</TD></TR><TR><TD>&nbsp;</TD><TD>e</TD><TD>f</TD><TD>g</TD></TR>"},
      {u"d", nullptr, DECMD_INSERTCOL,
       u"<TR><TD colspan=3>a</TD><TD rowspan=2>b</TD></TR><TR><TD>c</TD><TD>&nbsp;</TD><TD>d</TD>"
       u"</TR><TR><TD>e</TD><TD>&nbsp;</TD><TD>f</TD><TD>g</TD></TR>"},
      {u"g", nullptr, DECMD_INSERTROW,
       u"<TR><TD colspan=2>a</TD><TD rowspan=2>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR><TR>"
       u"<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR><TR><TD>e</TD><TD>f</TD><TD>g</TD></"
       u"TR>"},
      {u"e", nullptr, DECMD_INSERTCELL,
       u"<TR><TD colspan=2>a</TD><TD rowspan=2>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR><TR>"
       u"<TD>&nbsp;</TD><TD>e</TD><TD>f</TD><TD>g</TD></TR>"},
      {u"a", nullptr, DECMD_DELETEROWS,  // "b" moves down into the next row
       u"<TR><TD>c</TD><TD>d</TD><TD>b</TD></TR><TR><TD>e</TD><TD>f</TD><TD>g</TD></TR>"},
      {u"d", nullptr, DECMD_DELETEROWS,
       u"<TR><TD colspan=2>a</TD><TD>b</TD></TR><TR><TD>e</TD><TD>f</TD><TD>g</TD></TR>"},
      {u"a", nullptr, DECMD_DELETECOLS,
       u"<TR><TD>a</TD><TD rowspan=2>b</TD></TR><TR><TD>d</TD></TR><TR><TD>f</TD><TD>g</TD></TR>"},
      {u"b", nullptr, DECMD_DELETECOLS,
       u"<TR><TD colspan=2>a</TD></TR><TR><TD>c</TD><TD>d</TD></TR><TR><TD>e</TD><TD>f</TD></TR>"},
      {u"f", nullptr, DECMD_DELETECELLS,
       u"<TR><TD colspan=2>a</TD><TD rowspan=2>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR><TR>"
       u"<TD>e</TD><TD>g</TD></TR>"},
      {u"e", u"g", DECMD_MERGECELLS,
       u"<TR><TD colspan=2>a</TD><TD rowspan=2>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR><TR>"
       u"<TD colspan=3>efg</TD></TR>"},
      {u"b", nullptr, DECMD_SPLITCELL,
       u"<TR><TD colspan=2>a</TD><TD>b</TD></TR><TR><TD>c</TD><TD>d</TD><TD>&nbsp;</TD></TR><TR>"
       u"<TD>e</TD><TD>f</TD><TD>g</TD></TR>"},
  };
  // Removes CR and LF, then keeps the text between the first <TABLE> and the last </TABLE>; 7 is
  // the length of <TABLE>. Without a TABLE the whole string is returned.
  auto rows = [](std::u16string html) {
    std::erase_if(html, [](char16_t c) { return c == u'\r' || c == u'\n'; });
    const auto open = html.find(u"<TABLE>");
    const auto close = html.rfind(u"</TABLE>");
    return open == std::u16string::npos ? html : html.substr(open + 7, close - open - 7);
  };
  for (const TableCase& c : cases) {
    // The leading paragraph gives a place outside the table where every table command must be
    // disabled.
    Load(u"<P>x</P>" + table);
    ASSERT_TRUE(editor.SelectText(u"x"));
    EXPECT_EQ(editor.QueryStatus(c.command), kDisabled);
    ASSERT_TRUE(editor.SelectText(c.from));
    // For a merge the selection runs from the start of from to the end of to; while the selection
    // lies in one cell, merge is still disabled.
    if (c.to != nullptr) {
      EXPECT_EQ(editor.QueryStatus(DECMD_MERGECELLS), kDisabled);  // one cell only
      const Boundary start = editor.SelectionRange().start();
      ASSERT_TRUE(editor.SelectText(c.to));
      editor.SelectRange(start, editor.SelectionRange().end());
    }
    const std::u16string before = Body();
    EXPECT_EQ(editor.QueryStatus(c.command), kEnabled) << c.command;
    editor.ExecCommand(c.command);
    EXPECT_EQ(rows(Body()), c.after) << c.command;
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(Body(), before) << c.command;
  }
}

// DECMD_INSERTTABLE with markup and no prompt replaces the selected b; the table is not nested in
// the paragraph but follows it as a sibling, leaving the paragraph with a.
TEST_F(ComponentTest, InsertTableAtTheCaret) {
  Load(u"<P>ab</P>");
  ASSERT_TRUE(editor.SelectText(u"b"));
  editor.ExecCommand(DECMD_INSERTTABLE, kExecDontPrompt,
                     com::Variant(u"<TABLE border=1><TR><TD>&nbsp;</TD></TR></TABLE>"));
  EXPECT_EQ(Body(), u"\r\n<P>a</P>\r\n<TABLE border=1>\r\n<TR>\r\n<TD>&nbsp;</TD></TR></TABLE>");
}

// OpenContextMenu calls the ShowContextMenu handler, which supplies the entries through
// SetContextMenu. ChooseContextMenuEntry returns false for entries 0 and 1 and true for entry 2,
// whose index then reaches ContextMenuAction.
TEST_F(ComponentTest, ContextMenuRoundTrip) {
  Load(u"<P>a</P>");
  int chosen = -1;
  editor.ShowContextMenu = [&](int, int) {
    editor.SetContextMenu({u"Cut", u"", u"Paste"}, {2, 0, 0});
  };
  editor.ContextMenuAction = [&](int index) { chosen = index; };
  editor.OpenContextMenu();
  EXPECT_FALSE(editor.ChooseContextMenuEntry(0));
  EXPECT_FALSE(editor.ChooseContextMenuEntry(1));
  EXPECT_TRUE(editor.ChooseContextMenuEntry(2));
  EXPECT_EQ(chosen, 2);
}

}  // namespace
}  // namespace quillet::editing
