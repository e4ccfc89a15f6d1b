// Edits that must leave a tree a reload gives back: content beside void elements, exact
// undo, end tags where leaving them out changes the tree, checked font sizes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"
#include "tree_check.h"

namespace quillet::editing {
namespace {

using engine::TagId;

// Same loading and serializing helpers as the component tests; the poster discards deferred work.
class IntegrityTest : public ::testing::Test {
 protected:
  void Load(std::u16string_view body) {
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  }
  std::u16string Body() const { return editor.DOM().body()->innerHTML(); }
  // First element in document order with the given tag, or null when there is none.
  ElementPtr First(TagId tag) const {
    for (const auto& e : editor.DOM().all())
      if (e->tagId() == tag) return e;
    return nullptr;
  }
  EditingComponent editor{[](std::function<void()>) {}};
};

// What each void-element case does once the element is selected.
enum class Action { Type, Enter, Paste, InsertTable };

// body is loaded, target is selected, action runs, and after, when not null, is the expected body.
struct VoidCase {
  const char16_t* body;
  TagId target;
  Action action;
  const char16_t* after;
};

// For each void element the action must leave it without children and BrokenTree must return an
// empty report; undoing every step must then restore DocumentHTML exactly. The typed Z and pasted
// c land after the element, not inside it.
TEST_F(IntegrityTest, ContentLandsBesideVoidElements) {
  const VoidCase cases[] = {
      {u"<P>a<IMG src=x.gif>b</P>", TagId::IMG, Action::Type, u"\r\n<P>a<IMG src=x.gif>Zb</P>"},
      {u"<P>a<INPUT>b</P>", TagId::INPUT, Action::Type, u"\r\n<P>a<INPUT>Zb</P>"},
      {u"<P>a<BR>b</P>", TagId::BR, Action::Type, u"\r\n<P>a<BR>Zb</P>"},
      {u"<P>a</P><HR><P>b</P>", TagId::HR, Action::Enter, nullptr},
      {u"<P>a<IMG src=x.gif>b</P>", TagId::IMG, Action::Paste, u"\r\n<P>a<IMG src=x.gif>cb</P>"},
      {u"<P>a<IMG src=x.gif>b</P>", TagId::IMG, Action::InsertTable, nullptr},
  };
  for (const VoidCase& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = editor.DocumentHTML();
    // The clipboard holds c as both of its values, which is what Paste inserts.
    ThreadClipboard().Set({u"c", u"c"});
    editor.SelectElementText(*First(c.target));
    switch (c.action) {
      case Action::Type:
        editor.TypeText(u"Z");
        break;
      case Action::Enter:
        editor.PressEnter();
        break;
      case Action::Paste:
        editor.ExecCommand(DECMD_PASTE);
        break;
      case Action::InsertTable:
        editor.ExecCommand(DECMD_INSERTTABLE);
        break;
    }
    // Checked on the element found again after the edit, since the edit may have rebuilt the tree
    // around it.
    EXPECT_FALSE(First(c.target)->hasChildNodes());
    EXPECT_EQ(BrokenTree(editor), "");
    if (c.after != nullptr) {
      EXPECT_EQ(Body(), c.after);
    }
    while (editor.QueryStatus(DECMD_UNDO) >= kEnabled)
      editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DocumentHTML(), original);
  }
}

// Two spaces typed with the rule's content selected and a Delete must not give the HR children,
// and undoing all of it must restore the document.
TEST_F(IntegrityTest, UndoingEverythingRestoresTheDocument) {
  Load(u"<P>a</P><HR><P>b</P>");
  const std::u16string original = editor.DocumentHTML();
  editor.SelectElementText(*First(TagId::HR));
  editor.TypeText(u" ");
  editor.TypeText(u" ");
  editor.PressDelete();
  EXPECT_EQ(BrokenTree(editor), "");
  while (editor.QueryStatus(DECMD_UNDO) >= kEnabled)
    editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(editor.DocumentHTML(), original);
  EXPECT_FALSE(First(TagId::HR)->hasChildNodes());
}

// The first P has no end tag, so the HR closes it; Z typed with the HR selected as a control goes
// into the body after the paragraph, and the body is written with </P> so that a reload keeps Z
// outside it.
TEST_F(IntegrityTest, TextTypedAfterAParagraphWithoutEndTagStaysOutOfIt) {
  Load(u"<P>b<HR><P>d</P>");
  editor.SelectControl(First(TagId::HR));
  editor.TypeText(u"Z");
  EXPECT_EQ(BrokenTree(editor), "");
  EXPECT_EQ(Body(), u"\r\n<P>b</P>Z\r\n<P>d</P>");
}

struct EmptiedCase {
  const char16_t* body;
  const char16_t* from;  // the selection runs from the start of this text
  const char16_t* to;    // to the end of this one; null: the first TABLE as a control
  int command;           // DECMD_CUT, or 0 for the Delete key
};

// Deleting or cutting all content, either a table selected as a control or a whole list, must
// leave a single nbsp paragraph that takes block commands and typing: centering aligns it and a
// typed a replaces the nbsp. Undoing every step returns the original.
TEST_F(IntegrityTest, DeletingEverythingLeavesAnEmptyParagraphWithTheCaret) {
  const EmptiedCase cases[] = {
      {u"<TABLE><TR><TD>x</TD></TR></TABLE>", nullptr, nullptr, 0},
      {u"<TABLE><TR><TD>x</TD></TR></TABLE>", nullptr, nullptr, DECMD_CUT},
      {u"<OL><LI>one</LI><LI>two</LI></OL>", u"one", u"two", DECMD_CUT},
  };
  for (const EmptiedCase& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = editor.DocumentHTML();
    // A null from means the first TABLE is selected as a control.
    if (c.from == nullptr) {
      editor.SelectControl(First(TagId::TABLE));
    } else {
      ASSERT_TRUE(editor.SelectText(c.from));
      const Boundary start = editor.SelectionRange().start();
      ASSERT_TRUE(editor.SelectText(c.to));
      editor.SelectRange(start, editor.SelectionRange().end());
    }
    if (c.command != 0) {
      editor.ExecCommand(c.command);
    } else {
      editor.PressDelete();
    }
    EXPECT_EQ(Body(), u"\r\n<P>&nbsp;</P>");
    EXPECT_EQ(editor.QueryStatus(DECMD_OUTDENT), kDisabled);
    editor.ExecCommand(DECMD_JUSTIFYCENTER);
    EXPECT_EQ(Body(), u"\r\n<P align=center>&nbsp;</P>");
    editor.TypeText(u"a");
    EXPECT_EQ(Body(), u"\r\n<P align=center>a</P>");
    while (editor.QueryStatus(DECMD_UNDO) >= kEnabled)
      editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DocumentHTML(), original);
  }
}

// Table pieces pasted at a caret inside cell x become a complete nested table. For a piece whose
// rowspan runs past its rows, the span is cut to the rows present and an empty cell fills the grid
// of the second row.
TEST_F(IntegrityTest, PastedTablePiecesBecomeATable) {
  const struct {
    const char16_t* html;
    const char16_t* after;
  } cases[] = {
      {u"<TR><TD>r</TD></TR>", u"<TD>x\r\n<TABLE>\r\n<TR>\r\n<TD>r</TD></TR></TABLE></TD>"},
      {u"<TD>r</TD><TD>s</TD>",
       u"<TD>x\r\n<TABLE>\r\n<TR>\r\n<TD>r</TD>\r\n<TD>s</TD></TR></TABLE></TD>"},
      // A piece copied out of a table with a row span: the grid is filled again.
      {u"<TABLE><TR><TD rowspan=3>p</TD><TD>q</TD></TR><TR></TR></TABLE>",
       u"<TD rowspan=2>p</TD>\r\n<TD>q</TD></TR>\r\n<TR>\r\n<TD></TD></TR>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.html));
    Load(u"<TABLE><TR><TD>x</TD></TR></TABLE>");
    ASSERT_TRUE(editor.SelectText(u"x"));
    TextRange caret = editor.SelectionRange();
    // Collapse(false) puts the caret at the end of x, so the piece lands after it inside the cell.
    caret.Collapse(false);
    caret.pasteHTML(c.html);
    EXPECT_EQ(BrokenTree(editor), "");
    EXPECT_NE(Body().find(c.after), std::u16string::npos) << text::ToUtf8(Body());
  }
}

// DECMD_INSERTTABLE throws invalid_argument for anything but exactly one TABLE element: a stray
// cell, a row, text, a paragraph or two tables. The rejected calls leave the body unchanged, and a
// single table is then accepted and inserted.
TEST_F(IntegrityTest, InsertTableTakesOnlyATable) {
  Load(u"<P>a</P>");
  for (const char16_t* bad : {u"<TD>orphan", u"<TR><TD>r</TD></TR>", u"text", u"<P>a</P>",
                              u"<TABLE><TR><TD>1</TD></TR></TABLE><TABLE></TABLE>"}) {
    EXPECT_THROW(editor.ExecCommand(DECMD_INSERTTABLE, kExecDontPrompt, com::Variant(bad)),
                 std::invalid_argument)
        << text::ToUtf8(bad);
  }
  EXPECT_EQ(Body(), u"\r\n<P>a</P>");
  editor.ExecCommand(DECMD_INSERTTABLE, kExecDontPrompt,
                     com::Variant(u"<TABLE><TR><TD>t</TD></TR></TABLE>"));
  EXPECT_EQ(BrokenTree(editor), "");
  EXPECT_NE(Body().find(u"<TD>t</TD>"), std::u16string::npos);
}

// Each block command at a caret beside an empty paragraph must change the body and set the queried
// status, so it acts on that paragraph instead of doing nothing. Before the command, left
// alignment is latched and OUTDENT is disabled there.
TEST_F(IntegrityTest, StatusesFollowAnEmptyBlock) {
  const struct {
    int command;
    int query;
    int status;
  } cases[] = {
      {DECMD_JUSTIFYCENTER, DECMD_JUSTIFYCENTER, kLatched},
      {DECMD_JUSTIFYRIGHT, DECMD_JUSTIFYLEFT, kEnabled},
      {DECMD_INDENT, DECMD_OUTDENT, kEnabled},
      {DECMD_ORDERLIST, DECMD_ORDERLIST, kLatched},
      {DECMD_UNORDERLIST, DECMD_ORDERLIST, kEnabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Load(u"<P></P><P>b</P>");
    // The caret beside the empty paragraph, where deleting its last character leaves it.
    const Boundary start{editor.DOM().body(), 0};
    editor.SelectRange(start, start);
    EXPECT_EQ(editor.QueryStatus(DECMD_JUSTIFYLEFT), kLatched);
    EXPECT_EQ(editor.QueryStatus(DECMD_OUTDENT), kDisabled);
    const std::u16string before = Body();
    editor.ExecCommand(c.command);
    EXPECT_NE(Body(), before);
    // Right justification leaves left only enabled, and an unordered list leaves the ordered
    // status only enabled.
    EXPECT_EQ(editor.QueryStatus(c.query), c.status);
  }
}

// A collapsed caret in each odd spot must pick the block the status buttons read: the command must
// be enabled before, latched after, leave a whole tree and undo to the original.
TEST_F(IntegrityTest, BlockCommandsAtACaretWorkOnTheBlockTheButtonsRead) {
  const struct {
    const char16_t* body;
    std::vector<std::size_t> caret;  // child indexes from the body, then an offset
    int command;
    const char16_t* after;
  } cases[] = {
      // Beside a paragraph with nothing shown in it.
      {u"<DIV><P>a</P><P><SPAN></SPAN></P><P>b</P></DIV>",
       {0, 1},
       DECMD_JUSTIFYRIGHT,
       u"\r\n<DIV>\r\n<P>a</P>\r\n<P align=right>&nbsp;<SPAN></SPAN></P>\r\n<P>b</P></DIV>"},
      // In an empty inline element lying in the body.
      {u"<FONT size=3></FONT><P>b</P>",
       {0, 0},
       DECMD_JUSTIFYCENTER,
       u"\r\n<P align=center><FONT size=3>&nbsp;</FONT></P>\r\n<P>b</P>"},
      // Between two blocks or items: the one after the caret.
      {u"<P>a</P><P>b</P>", {1}, DECMD_ORDERLIST, u"\r\n<P>a</P>\r\n<OL>\r\n<LI>b</LI></OL>"},
      {u"<UL><LI>a</LI><LI>b</LI></UL>",
       {0, 1},
       DECMD_JUSTIFYRIGHT,
       u"\r\n<UL>\r\n<LI>a</LI>\r\n<LI align=right>b</LI></UL>"},
      {u"<P>a</P><BR><P>c</P>",
       {2},
       DECMD_JUSTIFYCENTER,
       u"\r\n<P>a</P><BR>\r\n<P align=center>c</P>"},
      // Before a table with stray content of its own: the line before.
      {u"<P>a</P><BR><TABLE><FONT> </FONT><TR><TD>x</TD></TR></TABLE>",
       {2},
       DECMD_JUSTIFYRIGHT,
       u"\r\n<P>a</P>\r\n<P align=right><BR></P>\r\n<TABLE><FONT> "
       u"</FONT>\r\n<TR>\r\n<TD>x</TD></TR></TABLE>"},
      // Inside a run the command wraps in a paragraph, after a line break.
      {u"<P>p</P>x<BR>y<BR>z",
       {3},
       DECMD_ORDERLIST,
       u"\r\n<P>p</P>\r\n<OL>\r\n<LI>x<BR>y<BR>z</LI></OL>"},
      // Inside a picture.
      {u"<P><IMG src=x></P><P>b</P>",
       {0, 0, 0},
       DECMD_JUSTIFYRIGHT,
       u"\r\n<P align=right><IMG src=x></P>\r\n<P>b</P>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = editor.DocumentHTML();
    NodePtr node = editor.DOM().body();
    // Walks the child indexes down from the body; the last entry is the offset in the node
    // reached. Example: {0, 1} is offset 1 in the body's first child, and {1} is offset 1 in the
    // body itself.
    for (std::size_t i = 0; i + 1 < c.caret.size(); ++i)
      node = node->asElement()->childNodes()[c.caret[i]];
    const Boundary caret{node, c.caret.back()};
    editor.SelectRange(caret, caret);
    ASSERT_EQ(editor.QueryStatus(c.command), kEnabled);
    editor.ExecCommand(c.command);
    EXPECT_EQ(Body(), c.after);
    EXPECT_EQ(editor.QueryStatus(c.command), kLatched);
    EXPECT_EQ(BrokenTree(editor), "");
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DocumentHTML(), original);
  }
}

// JUSTIFYRIGHT at a caret beside a rule or among columns must put no paragraph inside HR or COL:
// before the HR the paragraph before it is aligned, and among columns the body stays exactly as
// loaded.
TEST_F(IntegrityTest, BlockCommandsPutNoParagraphInVoidElements) {
  const struct {
    const char16_t* body;
    std::vector<std::size_t> caret;  // child indexes from the body, then an offset
    const char16_t* after;
  } cases[] = {
      // Before a rule: the paragraph before it.
      {u"<P>a</P><HR><P>b</P>", {1}, u"\r\n<P align=right>a</P>\r\n<HR>\r\n<P>b</P>"},
      // Among a table's columns: nothing to align.
      {u"<TABLE><COL><TR><TD>x</TD></TR></TABLE>",
       {0, 0},
       u"\r\n<TABLE>\r\n<COL>\r\n<TR>\r\n<TD>x</TD></TR></TABLE>"},
      {u"<TABLE><COLGROUP><COL><COL></COLGROUP><TR><TD>x</TD></TR></TABLE>",
       {0, 0, 1},
       u"\r\n<TABLE>\r\n<COLGROUP>\r\n<COL>\r\n<COL></COLGROUP>\r\n<TR>\r\n<TD>x</TD></TR></"
       u"TABLE>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    NodePtr node = editor.DOM().body();
    for (std::size_t i = 0; i + 1 < c.caret.size(); ++i)
      node = node->asElement()->childNodes()[c.caret[i]];
    const Boundary caret{node, c.caret.back()};
    editor.SelectRange(caret, caret);
    editor.ExecCommand(DECMD_JUSTIFYRIGHT);
    EXPECT_EQ(Body(), c.after);
    EXPECT_EQ(BrokenTree(editor), "");
  }
}

// Making an unordered list over paragraphs around an ordered list merges them into one UL: the
// OL's items, and content lying in the OL outside any item, become its items. Undo restores the
// original.
TEST_F(IntegrityTest, ListsMadeOverListsTakeTheirItems) {
  const struct {
    const char16_t* body;
    const char16_t* after;
  } cases[] = {
      {u"<P>a</P><OL><LI>b</LI><LI>b2</LI></OL><P>c</P>",
       u"\r\n<UL>\r\n<LI>a</LI>\r\n<LI>b</LI>\r\n<LI>b2</LI>\r\n<LI>c</LI></UL>"},
      // Content of a list outside its items becomes an item of its own.
      {u"<P>a</P><OL>x<LI>b</LI></OL><P>c</P>",
       u"\r\n<UL>\r\n<LI>a</LI>\r\n<LI>x</LI>\r\n<LI>b</LI>\r\n<LI>c</LI></UL>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = editor.DocumentHTML();
    ASSERT_TRUE(editor.SelectText(u"a"));
    const Boundary start = editor.SelectionRange().start();
    ASSERT_TRUE(editor.SelectText(u"c"));
    editor.SelectRange(start, editor.SelectionRange().end());
    editor.ExecCommand(DECMD_UNORDERLIST);
    EXPECT_EQ(Body(), c.after);
    EXPECT_EQ(BrokenTree(editor), "");
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DocumentHTML(), original);
  }
}

// Delete at the end of Z or Backspace at the start of e joins only e into Z's paragraph, while the
// inner P and tail stay in the BLOCKQUOTE, so no block ends up inside a P. Joining two items
// brings the second item's nested UL into the first item.
TEST_F(IntegrityTest, JoinedBlocksKeepBlocksOutOfParagraphs) {
  const struct {
    const char16_t* body;
    const char16_t* text;  // Delete at its end, or Backspace at its start
    bool backspace;
    const char16_t* after;
  } cases[] = {
      {u"<P>Z</P><BLOCKQUOTE>e<P>x</P>tail</BLOCKQUOTE>", u"Z", false,
       u"\r\n<P>Ze</P>\r\n<BLOCKQUOTE>\r\n<P>x</P>tail</BLOCKQUOTE>"},
      {u"<P>Z</P><BLOCKQUOTE>e<P>x</P>tail</BLOCKQUOTE>", u"e", true,
       u"\r\n<P>Ze</P>\r\n<BLOCKQUOTE>\r\n<P>x</P>tail</BLOCKQUOTE>"},
      // An item holds blocks: a nested list comes along with its item's text.
      {u"<UL><LI>one</LI><LI>two<UL><LI>three</LI></UL></LI></UL>", u"one", false,
       u"\r\n<UL>\r\n<LI>onetwo\r\n<UL>\r\n<LI>three</LI></UL></LI></UL>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = editor.DocumentHTML();
    ASSERT_TRUE(editor.SelectText(c.text));
    const Boundary caret =
        c.backspace ? editor.SelectionRange().start() : editor.SelectionRange().end();
    editor.SelectRange(caret, caret);
    if (c.backspace) {
      editor.PressBackspace();
    } else {
      editor.PressDelete();
    }
    EXPECT_EQ(Body(), c.after);
    EXPECT_EQ(BrokenTree(editor), "");
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DocumentHTML(), original);
  }
}

// A space typed at the end of a line, before Enter, or after a BR must be saved so that a fresh
// component loading the saved DocumentHTML shows the same innerText as the edited one.
TEST_F(IntegrityTest, SpacesTypedAtTheEdgesOfALineSurviveSaving) {
  const struct {
    const char16_t* body;
    const char16_t* after;  // the caret goes right after this text
    const char16_t* typed;
    bool enter;  // Enter follows the typing
  } cases[] = {
      {u"<P>one</P>", u"one", u" ", false},
      {u"<P>one two</P>", u"one", u" ", true},
      {u"<P>a<BR>b</P>", u"b", u"x ", false},
      {u"<UL><LI>one</LI></UL>", u"one", u" ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    ASSERT_TRUE(editor.SelectText(c.after));
    const Boundary end = editor.SelectionRange().end();
    editor.SelectRange(end, end);
    editor.TypeText(c.typed);
    if (c.enter) editor.PressEnter();
    EXPECT_EQ(BrokenTree(editor), "");
    const std::u16string text = editor.DOM().body()->innerText();
    EditingComponent reloaded([](std::function<void()>) {});
    reloaded.DocumentHTML(editor.DocumentHTML());
    EXPECT_EQ(reloaded.DOM().body()->innerText(), text);
  }
}

TEST_F(IntegrityTest, SpacesLeftAtALineStartInContentNotShownSurviveSaving) {
  // Enter before the space of a FONT in content that is not shown: the space then starts
  // a line, where a reload would drop it.
  for (const char16_t* body :
       {u"<TABLE><COLGROUP><COL><FONT size=3> </FONT><TBODY><TR><TD>x</TD></TR></TBODY></TABLE>",
        u"<P>a</P><NOSCRIPT><FONT size=3> </FONT></NOSCRIPT>"}) {
    SCOPED_TRACE(text::ToUtf8(body));
    Load(body);
    // The caret goes before the space inside the FONT, in its first child.
    const Boundary caret{First(TagId::FONT)->firstChild(), 0};
    editor.SelectRange(caret, caret);
    editor.PressEnter();
    // The test expects a BR before the space, and the space written as &nbsp; so a reload keeps
    // it.
    EXPECT_NE(Body().find(u"<FONT size=3><BR>&nbsp;</FONT>"), std::u16string::npos)
        << text::ToUtf8(Body());
    EXPECT_EQ(BrokenTree(editor), "");
  }
}

// Indenting an item nests it in a new list of the same kind, and OUTDENT then gives back the
// original exactly. Turning a list off over an item with a nested list turns the outer text into
// paragraphs and keeps the nested list. Every case also undoes to the original.
TEST_F(IntegrityTest, ListItemsIndentAsNestedListsAndLeaveListsCleanly) {
  const struct {
    const char16_t* body;
    const char16_t* select;
    int command;
    const char16_t* after;
  } cases[] = {
      {u"<OL><LI>one</LI><LI>two</LI></OL>", u"two", DECMD_INDENT,
       u"\r\n<OL>\r\n<LI>one</LI>\r\n<OL>\r\n<LI>two</LI></OL></OL>"},
      {u"<UL><LI>one<UL><LI>two</LI></UL></LI><LI>three</LI></UL>", u"one", DECMD_UNORDERLIST,
       u"\r\n<P>one</P>\r\n<UL>\r\n<LI>two</LI></UL>\r\n<P>three</P>"},
      {u"<UL><LI>one<UL><LI>two</LI></UL>tail</LI></UL>", u"one", DECMD_UNORDERLIST,
       u"\r\n<P>one</P>\r\n<UL>\r\n<LI>two</LI></UL>\r\n<P>tail</P>"},
      // A nested list turned off leaves its paragraphs in the outer list's item.
      {u"<OL><LI>one<OL><LI>two</LI></OL></LI></OL>", u"two", DECMD_ORDERLIST,
       u"\r\n<OL>\r\n<LI>one\r\n<P>two</P></LI></OL>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    const std::u16string original = editor.DocumentHTML();
    ASSERT_TRUE(editor.SelectText(c.select));
    editor.ExecCommand(c.command);
    EXPECT_EQ(Body(), c.after);
    EXPECT_EQ(BrokenTree(editor), "");
    // Only INDENT has an inverse command checked here, before the undo loop.
    if (c.command == DECMD_INDENT) {
      EXPECT_EQ(editor.QueryStatus(DECMD_OUTDENT), kEnabled);
      editor.ExecCommand(DECMD_OUTDENT);
      EXPECT_EQ(editor.DocumentHTML(), original);
    }
    while (editor.QueryStatus(DECMD_UNDO) >= kEnabled)
      editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DocumentHTML(), original);
  }
}

// Table commands must follow the grid, spans included: where enabled they must change the body,
// and merging x and y, whose cells have different row spans, must be disabled and leave the body
// alone. Each result must pass BrokenTree.
TEST_F(IntegrityTest, TableCommandsWorkOnTheGrid) {
  const struct {
    const char16_t* body;
    const char16_t* caret;  // the caret goes into the cell holding this text
    int command;
    int status;  // QueryStatus before the command
  } cases[] = {
      {u"<TABLE><TR><TD rowspan=2>x</TD><TD>y</TD></TR><TR><TD>z</TD></TR></TABLE>", u"x",
       DECMD_INSERTCOL, kEnabled},
      {u"<TABLE><TR><TD colspan=2>x</TD></TR><TR><TD>y</TD><TD>z</TD></TR></TABLE>", u"x",
       DECMD_INSERTROW, kEnabled},
      {u"<TABLE><TR><TD>w</TD><TD rowspan=2>x</TD></TR><TR><TD>z</TD></TR></TABLE>", u"z",
       DECMD_INSERTROW, kEnabled},
      {u"<TABLE><TR><TD rowspan=2>x</TD><TD>y</TD></TR><TR><TD>z</TD></TR></TABLE>", nullptr,
       DECMD_MERGECELLS, kDisabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.body));
    Load(c.body);
    if (c.caret != nullptr) {
      ASSERT_TRUE(editor.SelectText(c.caret));
    } else {  // from x to y
      ASSERT_TRUE(editor.SelectText(u"x"));
      const Boundary start = editor.SelectionRange().start();
      ASSERT_TRUE(editor.SelectText(u"y"));
      editor.SelectRange(start, editor.SelectionRange().end());
    }
    EXPECT_EQ(editor.QueryStatus(c.command), c.status);
    const std::u16string before = Body();
    editor.ExecCommand(c.command);
    EXPECT_EQ(BrokenTree(editor), "");
    // The body changes exactly when the status said enabled.
    EXPECT_EQ(Body() != before, c.status == kEnabled);
  }
}

// Pasting LI pieces at the start of two inserts them as items of the same OL, before two, instead
// of nesting a list.
TEST_F(IntegrityTest, PastedListItemsStayItemsOfTheList) {
  Load(u"<OL><LI>one</LI><LI>two</LI></OL>");
  ThreadClipboard().Set({u"<LI>a</LI><LI>b</LI>", u"a\r\nb"});
  ASSERT_TRUE(editor.SelectText(u"two"));
  const Boundary start = editor.SelectionRange().start();
  editor.SelectRange(start, start);
  editor.ExecCommand(DECMD_PASTE);
  EXPECT_EQ(BrokenTree(editor), "");
  EXPECT_EQ(Body(), u"\r\n<OL>\r\n<LI>one</LI>\r\n<LI>a</LI>\r\n<LI>b</LI>\r\n<LI>two</LI></OL>");
}

// Cutting from a to b leaves both cells holding an nbsp and keeps the row. Pasting after after
// brings the cut cells back as a second table, counted by TABLE elements, and undoing everything
// restores the original.
TEST_F(IntegrityTest, CutAcrossCellsEmptiesThemAndPastesAsATable) {
  Load(u"<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TABLE><P>after</P>");
  const std::u16string original = editor.DocumentHTML();
  ASSERT_TRUE(editor.SelectText(u"a"));
  const Boundary start = editor.SelectionRange().start();
  ASSERT_TRUE(editor.SelectText(u"b"));
  editor.SelectRange(start, editor.SelectionRange().end());
  editor.ExecCommand(DECMD_CUT);
  EXPECT_EQ(Body(),
            u"\r\n<TABLE>\r\n<TR>\r\n<TD>&nbsp;</TD>\r\n<TD>&nbsp;</TD></TR>\r\n<TR>\r\n"
            u"<TD>c</TD>\r\n<TD>d</TD></TR></TABLE>\r\n<P>after</P>");
  ASSERT_TRUE(editor.SelectText(u"after"));
  const Boundary end = editor.SelectionRange().end();
  editor.SelectRange(end, end);
  editor.ExecCommand(DECMD_PASTE);
  EXPECT_EQ(BrokenTree(editor), "");
  EXPECT_NE(Body().find(u"<TD>a</TD>\r\n<TD>b</TD>"), std::u16string::npos);
  std::size_t tables = 0;
  for (const auto& e : editor.DOM().all())
    if (e->tagId() == TagId::TABLE) ++tables;
  EXPECT_EQ(tables, 2u);
  while (editor.QueryStatus(DECMD_UNDO) >= kEnabled)
    editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(editor.DocumentHTML(), original);
}

TEST_F(IntegrityTest, DeletingTheParagraphsBesideARuleLeavesOneForTheCaret) {
  Load(u"<HR><P>a</P>");
  const std::u16string original = editor.DocumentHTML();
  const ElementPtr body = editor.DOM().body();
  // Body offsets 1 to 2 select the paragraph after the HR; Delete leaves an nbsp paragraph there
  // for the caret that INDENT can wrap.
  editor.SelectRange({body, 1}, {body, 2});
  editor.PressDelete();
  EXPECT_EQ(Body(), u"\r\n<HR>\r\n<P>&nbsp;</P>");
  ASSERT_EQ(editor.QueryStatus(DECMD_INDENT), kEnabled);
  editor.ExecCommand(DECMD_INDENT);
  EXPECT_EQ(Body(), u"\r\n<HR>\r\n<BLOCKQUOTE>\r\n<P>&nbsp;</P></BLOCKQUOTE>");
  while (editor.QueryStatus(DECMD_UNDO) >= kEnabled)
    editor.ExecCommand(DECMD_UNDO);
  EXPECT_EQ(editor.DocumentHTML(), original);
}

// SETFONTSIZE takes 1 to 7 as a number or a string, and signed strings like +2 and -1. Zero,
// negative numbers, 100, non-digits, 0, 8, +9 and an empty string throw invalid_argument, change
// nothing and add no undo step.
TEST_F(IntegrityTest, FontSizeTakesOneToSevenAndRejectsTheRest) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(editor.SelectText(u"two"));
  for (const com::Variant& bad :
       {com::Variant(std::int16_t{0}), com::Variant(std::int16_t{-3}),
        com::Variant(std::int16_t{100}), com::Variant(u"x"), com::Variant(u"0"), com::Variant(u"8"),
        com::Variant(u"+9"), com::Variant(u"")}) {
    EXPECT_THROW(editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, bad),
                 std::invalid_argument);
  }
  EXPECT_EQ(Body(), u"\r\n<P>one two</P>");
  EXPECT_FALSE(editor.QueryStatus(DECMD_UNDO) >= kEnabled);
  for (const com::Variant& good : {com::Variant(std::int16_t{1}), com::Variant(u"7"),
                                   com::Variant(u"+2"), com::Variant(u"-1")}) {
    EXPECT_NO_THROW(editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, good));
  }
  // Each accepted size replaces the one before, so the last one, -1, is kept as written in the
  // size attribute.
  EXPECT_EQ(Body(), u"\r\n<P>one <FONT size=-1>two</FONT></P>");
}

}  // namespace
}  // namespace quillet::editing
