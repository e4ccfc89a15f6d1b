/*
 * Tests WordPosition stepping: StartPosition sets it to the start of the component's document, and
 * each NextWord returns the next word to check, an empty string once none is left. IsNumeric
 * decides which runs count as numbers and are passed by.
 */
#include "spelling/word_position.h"

#include "spelling_fixture.h"

namespace quillet::spelling {
namespace {

using WordPositionTest = testing::SpellingTest;

std::vector<std::u16string> Words(const editing::EditingComponent& editor) {
  WordPosition position;
  StartPosition(position, editor);
  std::vector<std::u16string> words;
  for (std::u16string word = NextWord(position); !word.empty(); word = NextWord(position)) {
    words.push_back(word);
    // At most 51 words are taken, so a NextWord that never returns empty ends the loop instead of
    // hanging the test.
    if (words.size() > 50) break;
  }
  return words;
}

// Words in hyperlinks, numbers and empty runs are passed by; a word ends before its
// blanks and at its block.
TEST_F(WordPositionTest, StepsOverTheWordsToCheck) {
  struct Case {
    std::u16string body;
    std::vector<std::u16string> words;
  };
  // Signed and grouped numbers are passed by, while v2 counts as a word; dashes and sentence marks
  // are not words, and a BR or a new block ends a word.
  const Case cases[] = {
      {u"<P>teh cat</P>", {u"teh", u"cat"}},
      {u"<P>one <B>two</B> three</P><P>four</P>", {u"one", u"two", u"three", u"four"}},
      {u"<P>see <A href=\"http://x/\">lnik here</A> now</P>", {u"see", u"now"}},
      {u"<P>12 3.5 1,000 -4 v2 x</P>", {u"v2", u"x"}},
      {u"<P>Yes. No -- maybe!</P>", {u"Yes", u"No", u"maybe"}},
      {u"<P>a<BR>b</P>", {u"a", u"b"}},
      {u"<P>&nbsp;</P><P></P><P>word</P>", {u"word"}},
  };
  for (const Case& c : cases) {
    Load(c.body);
    EXPECT_EQ(Words(component), c.words) << std::string(c.body.begin(), c.body.end());
  }
}

TEST(IsNumeric, TellsNumbersFromWords) {
  // Blanks around a number are allowed; an exponent needs digits on both sides, so 2e10 is numeric
  // but 2e and e10 are not; an empty run, a lone point or a lone minus is not.
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"12", true},  {u"-3.5", true}, {u"1,000", true}, {u"2e10", true},
      {u" 7 ", true}, {u"v2", false},  {u"2nd", false},  {u"e10", false},
      {u"2e", false}, {u"", false},    {u".", false},    {u"-", false},
  };
  for (const auto& [word, numeric] : cases)
    EXPECT_EQ(IsNumeric(word), numeric) << std::string(word.begin(), word.end());
}

}  // namespace
}  // namespace quillet::spelling
