/*
 * Exercises TextRange on the editing component: HtmlText wrapping enclosing inline elements,
 * endpoint comparison, character and word moves, pasteHTML, setText, duplicate, collapse and
 * select, and ranges that outlive rewrites of the content they point into. The fixture loads a
 * body into one editor, and Select searches for text and hands back the resulting selection range.
 * WalkWords repeats a spelling checker's stepping so its word list can be checked whole. The
 * expected strings rely on a paragraph break reading as "\r\n" in text and counting as a single
 * character or word step.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

class RangeTest : public ::testing::Test {
 protected:
  void Load(std::u16string_view body) {
    // Each call replaces the whole document, so ranges taken before it refer to the old content.
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  }
  TextRange Select(std::u16string_view text) {
    // A failed search only marks the test failed; the range returned is then whatever the
    // selection already was.
    EXPECT_TRUE(editor.SelectText(text));
    return editor.SelectionRange();
  }
  // The callback given to the editor discards the function it receives.
  EditingComponent editor{[](std::function<void()>) {}};
};

TEST_F(RangeTest, HtmlTextCarriesEnclosingInlineElements) {
  Load(
      u"<P>see <A href=\"x.htm\">our site</A> and "
      u"<SPAN id=ovMisspelled class=ovMisspelled>wrod</SPAN> now</P>");
  EXPECT_EQ(Select(u"our").HtmlText(), u"<A href=x.htm>our</A>");
  EXPECT_EQ(Select(u"wrod").HtmlText(), u"<SPAN id=ovMisspelled class=ovMisspelled>wrod</SPAN>");
  EXPECT_EQ(Select(u"wrod").parentElement()->id(), u"ovMisspelled");
  EXPECT_EQ(Select(u"see our").HtmlText(), u"see <A href=x.htm>our</A>");
}

TEST_F(RangeTest, CompareEndPointsAndInRange) {
  Load(u"<P>one two three</P>");
  const TextRange two = Select(u"two");
  const TextRange whole = editor.DOM().createTextRange();
  // whole is created before three is selected, so it spans the entire body text and ends where
  // three ends, which is why EndToEnd of whole against three gives 0.
  const TextRange three = Select(u"three");
  struct Case {
    const char16_t* how;
    const TextRange* a;
    const TextRange* b;
    int expected;
  };
  const Case cases[] = {
      {u"StartToStart", &two, &three, -1}, {u"StartToEnd", &two, &three, -1},
      {u"EndToStart", &two, &three, -1},   {u"EndToEnd", &two, &three, -1},
      {u"StartToStart", &three, &two, 1},  {u"EndToStart", &three, &two, 1},
      {u"StartToStart", &two, &two, 0},    {u"EndToEnd", &whole, &three, 0},
      {u"StartToEnd", &three, &whole, -1}, {u"EndToStart", &whole, &two, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a->CompareEndPoints(c.how, *c.b), c.expected) << text::ToUtf8(c.how);
  }
  EXPECT_TRUE(whole.InRange(two));
  EXPECT_FALSE(two.InRange(whole));
  EXPECT_TRUE(two.InRange(two));
}

TEST_F(RangeTest, CharacterMovesAtBlockEdgesAndDocumentEnd) {
  Load(u"<P>ab</P><P>cd</P>");
  TextRange r = editor.DOM().createTextRange();
  r.Collapse(true);
  // Three steps take in a, b and the paragraph break, which reads as the two code units "\r\n".
  EXPECT_EQ(r.moveEnd(u"character", 3), 3);
  EXPECT_EQ(r.text(), u"ab\r\n");
  // Only c and d remain, so 2 of the 10 requested steps happen; at the document end a move reports
  // 0.
  EXPECT_EQ(r.moveEnd(u"character", 10), 2);
  EXPECT_EQ(r.moveEnd(u"character", 1), 0);
  EXPECT_EQ(r.text(), u"ab\r\ncd");
  r.Collapse(false);
  // Back over d, c and the break, landing at the end of the first paragraph.
  EXPECT_EQ(r.Move(u"character", -3), -3);
  EXPECT_EQ(r.moveEnd(u"character", 1), 1);
  EXPECT_EQ(r.text(), u"\r\n");
}

TEST_F(RangeTest, WordMovesStopAtBlockEdges) {
  Load(u"<P>Hello, world</P><P>next</P>");
  TextRange r = editor.DOM().createTextRange();
  r.Collapse(true);
  EXPECT_EQ(r.moveEnd(u"word", 1), 1);
  EXPECT_EQ(r.text(), u"Hello");
  EXPECT_EQ(r.moveEnd(u"word", 1), 1);
  // The comma and its trailing blank form a word of their own.
  EXPECT_EQ(r.text(), u"Hello, ");
  EXPECT_EQ(r.moveEnd(u"word", 2), 2);
  // world is one word and the paragraph end is another.
  EXPECT_EQ(r.text(), u"Hello, world\r\n");
  EXPECT_EQ(r.moveEnd(u"word", 5), 1);
  EXPECT_EQ(r.moveEnd(u"word", 1), 0);
  EXPECT_EQ(r.MoveStart(u"word", -1), 0);  // already at the start of the document
  // Hello, ", " and world: the start ends up at the end of the first paragraph, just before the
  // break.
  EXPECT_EQ(r.MoveStart(u"word", 3), 3);
  EXPECT_EQ(r.text(), u"\r\nnext");
  EXPECT_EQ(r.MoveStart(u"word", -1), -1);
  EXPECT_EQ(r.text(), u"world\r\nnext");
  EXPECT_EQ(r.Move(u"word", 3), 3);  // paragraph end, next paragraph, end of the document
  EXPECT_EQ(r.text(), u"");
  EXPECT_EQ(r.Move(u"word", 1), 0);
}

// The spelling checker's stepping: move a word, extend a duplicate by a word, trim the
// blanks, extend by characters; words in links and numbers are passed over.
std::vector<std::u16string> WalkWords(const HtmlDocument& dom) {
  std::vector<std::u16string> words;
  TextRange range = dom.createTextRange();
  range.Collapse(true);
  // The first pass must not move, so the first word is read from the document start.
  bool movedOn = false;
  for (int guard = 0; guard < 100; ++guard) {
    if (movedOn && range.Move(u"word", 1) == 0) break;
    movedOn = true;
    TextRange dup = range.duplicate();
    if (dup.moveEnd(u"word", 1) == 0) break;
    // target is the next word with its trailing blanks and line breaks trimmed, e.g. "Pay "
    // becomes "Pay".
    std::u16string target = dup.text();
    while (!target.empty() &&
           (target.back() == u' ' || target.back() == u'\r' || target.back() == u'\n'))
      target.pop_back();
    // Grows range one character at a time until it is as long as target; a move of 0 at the
    // document end stops it.
    while (range.text().size() < target.size() && range.moveEnd(u"character", 1) != 0) {
    }
    // HtmlText wraps a range inside a link in its A tag (see the first test), so this skips link
    // text.
    if (text::FindIgnoreCase(range.HtmlText(), u"<A ") != text::kNotFound) continue;
    std::u16string word = range.text();
    while (!word.empty() && word.back() == u' ')
      word.pop_back();
    if (word.empty() ||
        std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      continue;
    }
    words.push_back(word);
  }
  return words;
}

TEST_F(RangeTest, WordSteppingWalksTheDocument) {
  Load(u"<P>Pay 42 dollars to <A href=\"x\">our shop</A>, now.</P><P>Last line</P>");
  // Punctuation comes out as words in its own right; "our shop" is absent because it sits in the
  // link.
  const std::vector<std::u16string> expected{u"Pay", u"dollars", u"to",   u",",
                                             u"now", u".",       u"Last", u"line"};
  EXPECT_EQ(WalkWords(editor.DOM()), expected);
}

TEST_F(RangeTest, PasteHtmlCollapsesAfterAndKeepsOtherRanges) {
  Load(u"<P>one two three</P>");
  TextRange later = Select(u"three");
  TextRange two = Select(u"two");
  two.pasteHTML(u"<B>2</B>");
  // The pasted HTML replaces two in place, and later, lying past the edit, still covers three.
  EXPECT_EQ(editor.DOM().body()->innerHTML(), u"\r\n<P>one <B>2</B> three</P>");
  EXPECT_TRUE(two.collapsed());
  EXPECT_EQ(later.text(), u"three");
  // A range into content replaced wholesale falls back to where that content stood
  // instead of dangling.
  editor.DOM().body()->setInnerHTML(u"<P>new</P>");
  EXPECT_EQ(later.text(), u"");
  later.pasteHTML(u"x");
  // x lands before the new paragraph, and innerText separates the two with a line break.
  EXPECT_EQ(editor.DOM().body()->innerText(), u"x\r\nnew");
}

// The background spelling check marks and unmarks words through element HTML while it
// keeps its range: the range carries on from where the rewritten content stands.
TEST_F(RangeTest, RangeSurvivesMarkingThroughElementHtml) {
  Load(u"<P>wrod next</P>");
  TextRange word = Select(u"wrod");
  engine::ElementPtr p = word.parentElement();
  ASSERT_EQ(p->TagName(), u"P");
  p->setInnerHTML(u"<SPAN id=ovMisspelled class=ovMisspelled>wrod</SPAN> next");
  // After the P is rewritten, one word move puts the range on next.
  EXPECT_EQ(word.Move(u"word", 1), 1);
  EXPECT_EQ(word.moveEnd(u"word", 1), 1);
  EXPECT_EQ(word.text(), u"next");
  TextRange marked = Select(u"wrod");
  engine::ElementPtr span = marked.parentElement();
  ASSERT_EQ(span->id(), u"ovMisspelled");
  // Unwraps the span: its outer HTML is replaced with its own content.
  ASSERT_TRUE(span->setOuterHTML(span->innerHTML()).ok());
  EXPECT_EQ(marked.moveEnd(u"word", 1), 1);
  // marked keeps its place on wrod after the unwrap and grows by a word, taking the blank with it.
  EXPECT_EQ(marked.text(), u"wrod ");
  EXPECT_EQ(p->innerHTML(), u"wrod next");
}

TEST_F(RangeTest, SetTextAndMoveToElementText) {
  Load(u"<P>a <B>bold</B> b</P>");
  TextRange r = editor.DOM().createTextRange();
  engine::ElementPtr bold;
  for (const auto& e : editor.DOM().all())
    if (e->tagId() == engine::TagId::B) bold = e;
  ASSERT_TRUE(bold);
  ASSERT_TRUE(r.MoveToElementText(*bold));
  EXPECT_EQ(r.text(), u"bold");
  r.setText(u"new");
  // setText replaces the B's content but keeps the B itself.
  EXPECT_EQ(editor.DOM().body()->innerHTML(), u"\r\n<P>a <B>new</B> b</P>");
}

TEST_F(RangeTest, DuplicateCollapseAndSelect) {
  Load(u"<P>one <I>two</I> three</P>");
  TextRange r = Select(u"two three");
  TextRange copy = r.duplicate();
  copy.Collapse();  // to the start by default
  EXPECT_TRUE(copy.collapsed());
  EXPECT_EQ(r.text(), u"two three");
  EXPECT_EQ(copy.CompareEndPoints(u"StartToStart", r), 0);
  EXPECT_EQ(r.parentElement()->TagName(), u"P");
  copy.moveEnd(u"word", 1);  // the word owns its blank, which lies outside the I
  EXPECT_EQ(copy.text(), u"two ");
  EXPECT_EQ(copy.parentElement()->TagName(), u"P");
  copy.moveEnd(u"character", -1);
  // Dropping the blank leaves the range wholly inside the I.
  EXPECT_EQ(copy.parentElement()->TagName(), u"I");
  copy.Collapse(false);
  copy.select();
  // Selecting a collapsed range gives a selection of type None.
  EXPECT_EQ(editor.DOM().selection().Type(), u"None");
  r.select();
  EXPECT_EQ(editor.DOM().selection().Type(), u"Text");
  EXPECT_EQ(editor.SelectionRange().text(), u"two three");
  // A control range of an element that is no longer in the document selects nothing.
  engine::ElementPtr italic = r.parentElement()->Children().item(0);
  italic->remove();
  ControlRange(editor.editable(), {italic}).select();
  EXPECT_NE(editor.DOM().selection().Type(), u"Control");
}

}  // namespace
}  // namespace quillet::editing
