/*
 * Tests the string helpers used by the HTML filters. ReplaceText and RemoveSpans are checked
 * against tables and against slow reference versions that edit the text one occurrence at a time
 * with 1-based positions, on thousands of seeded random texts. Further tests pin down find and
 * replacement arguments that point into the text being edited. The rest covers CR LF removal,
 * splitting, exact position search, single character replacement, file size formatting, form URL
 * encoding, identifier conversion and character classes.
 */
#include "html/string_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace quillet::html {
namespace {

using text::ToUtf8;

// The replace and span routines as plain edits of the whole text, one occurrence at a
// time, with 1-based positions: the behaviour the one-pass versions must reproduce.
std::size_t InStr(std::size_t start, const std::u16string& s, std::u16string_view find,
                  Compare mode) {
  // Returns a 1-based position, or 0 for none; a start of 0 or more than one past the end gives 0.
  // Example: InStr(2, "abab", "ab") searches from index 1 and returns 3.
  if (start == 0 || start - 1 > s.size()) return 0;
  const std::size_t at = text::Find(s, find, start - 1, mode);
  return at == kNotFound ? 0 : at + 1;
}

std::size_t SlowReplaceText(std::u16string& s, std::u16string_view find, std::u16string_view repl,
                            bool firstOnly, Compare mode, bool skip) {
  // The guard holds only with skip set and a non-empty replacement that itself contains find; then
  // an occurrence lying inside an existing copy of the replacement is left alone.
  const bool guard = !repl.empty() && skip && text::Find(repl, find, 0, mode) != kNotFound;
  std::size_t count = 0;
  std::size_t p = 1;
  do {
    p = InStr(p, s, find, mode);
    if (p > 0) {
      bool leave = false;
      if (guard) {
        // A copy of the replacement starting up to its length minus one before p, clamped to
        // position 1, marks the occurrence as already replaced. Example: "a&amp;b" with find "&"
        // gives p 2 and from max(1, 2+1-5) = 1; the copy is found at 2, and since 2 <= 2 the
        // occurrence stays.
        const std::size_t from = p + 1 > repl.size() ? p + 1 - repl.size() : 1;
        const std::size_t q = InStr(from, s, repl, mode);
        leave = q > 0 && q <= p;
      }
      if (!leave) {
        s = s.substr(0, p - 1) + std::u16string(repl) + s.substr(p - 1 + find.size());
        ++count;
      }
      // The search moves on by the replacement's length whether or not a replacement was made, so
      // inserted text is never searched and a skipped occurrence moves the search on by that
      // length too.
      p += repl.size();
    }
  } while (!firstOnly && p > 0);
  return count;
}

std::size_t SlowRemoveSpans(std::u16string& s, std::u16string_view start, std::u16string_view end,
                            bool firstOnly, Compare mode) {
  std::size_t count = 0;
  std::size_t p = 1;
  for (;;) {
    p = InStr(p, s, start, mode);
    if (p == 0) break;
    // With no end text a span is just the start text; otherwise it runs to the end of the first
    // end text found from the span's start, which may overlap the start text. A missing end stops
    // the whole loop.
    std::size_t stop = p - 1 + start.size();
    if (!end.empty()) {
      const std::size_t e = InStr(p, s, end, mode);
      if (e == 0) break;
      stop = e - 1 + end.size();
    }
    // The search resumes at the deletion point. Example: "aabb" with start "ab" deletes at 2,
    // leaving "ab"; the search from 2 sees only "b", so one removal.
    s.erase(p - 1, stop - (p - 1));
    ++count;
    if (firstOnly) break;
  }
  return count;
}

// One row: the input, the arguments to ReplaceText, and the expected text and count of
// replacements made.
struct ReplaceCase {
  std::u16string text, find, replacement;
  bool firstOnly;
  Compare mode;
  bool skip;
  std::u16string expected;
  std::size_t count;
};

TEST(ReplaceText, Table) {
  // In Text mode comparisons ignore case, so "&AMP;" counts as an existing escape; in Binary mode
  // it does not.
  const ReplaceCase cases[] = {
      // Escaping "&" keeps every existing "&amp;", also at the very start of the text.
      {u"a&amp;b&c", u"&", u"&amp;", false, Compare::Binary, true, u"a&amp;b&amp;c", 1},
      {u"&amp;&x", u"&", u"&amp;", false, Compare::Binary, true, u"&amp;&amp;x", 1},
      {u"&&amp;", u"&", u"&amp;", false, Compare::Binary, true, u"&amp;&amp;", 1},
      {u"x&&amp;&", u"&", u"&amp;", false, Compare::Binary, true, u"x&amp;&amp;&amp;", 2},
      {u"&", u"&", u"&amp;", false, Compare::Binary, true, u"&amp;", 1},
      {u"&AMP;", u"&", u"&amp;", false, Compare::Text, true, u"&AMP;", 0},
      {u"&AMP;", u"&", u"&amp;", false, Compare::Binary, true, u"&amp;AMP;", 1},
      // Without the skip option every "&" is escaped.
      {u"a&amp;", u"&", u"&amp;", false, Compare::Binary, false, u"a&amp;amp;", 1},
      // A skipped occurrence moves the search on by the replacement's length.
      {u"xabyab", u"ab", u"xaby", false, Compare::Binary, true, u"xabyab", 0},
      // A replacement that contains find is not searched again.
      {u"aa", u"a", u"aa", false, Compare::Binary, false, u"aaaa", 2},
      {u"aXbXc", u"X", u"Y", true, Compare::Binary, false, u"aYbXc", 1},
      {u"aXbxc", u"x", u"-", false, Compare::Text, false, u"a-b-c", 2},
      {u"aXbxc", u"x", u"-", false, Compare::Binary, false, u"aXb-c", 1},
      {u"a,b,,c", u",", u"", false, Compare::Binary, false, u"abc", 3},
      {u"abc", u"", u"x", false, Compare::Binary, false, u"abc", 0},
      {u"", u"a", u"x", false, Compare::Binary, false, u"", 0},
  };
  for (const auto& c : cases) {
    std::u16string s = c.text;
    EXPECT_EQ(ReplaceText(s, c.find, c.replacement, c.firstOnly, c.mode, c.skip), c.count)
        << ToUtf8(c.text);
    EXPECT_EQ(s, c.expected) << ToUtf8(c.text);
  }
}

// Find and replacement may be views into the string being edited. The expected results show them
// read as they were before editing, whether the text shrinks or grows.
TEST(ReplaceText, FindMayPointIntoTheText) {
  std::u16string s = u"a-b-c";
  const std::u16string_view dash = std::u16string_view(s).substr(1, 1);
  EXPECT_EQ(ReplaceText(s, dash, u"+"), 2u);
  EXPECT_EQ(s, u"a+b+c");
  // The same when the text is shortened where it stands.
  std::u16string t = u"<x>ab<x>cd<x>";
  EXPECT_EQ(
      ReplaceText(t, std::u16string_view(t).substr(0, 3), std::u16string_view(t).substr(3, 1)), 3u);
  // "<x>" is replaced by "a", the character at index 3 of the original, three times:
  // "<x>ab<x>cd<x>" becomes "aabacda".
  EXPECT_EQ(t, u"aabacda");
  // The same when the text grows where it stands.
  std::u16string g = u"a-b-c";
  // The reserved room lets the text grow without reallocating, so the views keep pointing into the
  // buffer being rewritten.
  g.reserve(20);
  EXPECT_EQ(ReplaceText(g, std::u16string_view(g).substr(1, 1), u"--"), 2u);
  EXPECT_EQ(g, u"a--b--c");
  std::u16string u = u"[a][b]c";
  const std::u16string_view view(u);
  // Start "[" and end "]" are views at indices 0 and 2 of u; both bracketed spans go, leaving "c".
  EXPECT_EQ(RemoveSpans(u, view.substr(0, 1), view.substr(2, 1)), 2u);
  EXPECT_EQ(u, u"c");
}

// Length is uniform in 0 to max and each character is uniform over alphabet, which must not be
// empty.
std::u16string RandomText(std::mt19937& rng, std::u16string_view alphabet, std::size_t max) {
  std::uniform_int_distribution<std::size_t> length(0, max);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::u16string s(length(rng), u' ');
  for (auto& c : s)
    c = alphabet[pick(rng)];
  return s;
}

// The one-pass rebuild against the occurrence-by-occurrence edit, including the
// skip-inside-replacement guard, on many small random texts.
TEST(ReplaceText, MatchesOccurrenceByOccurrenceEdit) {
  struct Pair {
    std::u16string_view find, replacement;
  };
  // The pairs cover replacements holding find at their start, middle or end, empty replacements
  // and multi-character finds, so both the guard and the resume position are exercised.
  const Pair pairs[] = {{u"&", u"&amp;"}, {u"a", u"aa"},  {u"ab", u"xaby"}, {u"a", u"ba"},
                        {u"aa", u"aaa"},  {u"A", u""},    {u"ab", u"m"},    {u"b", u"Bab"},
                        {u"m", u"am"},    {u"&a", u"a&a"}};
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string text = RandomText(rng, u"abAB&m;", 24);
    const Pair& pair = pairs[static_cast<std::size_t>(round) % std::size(pairs)];
    // The flags and the pair use different periods, so their combinations vary across rounds.
    const bool firstOnly = round % 7 == 0;
    const bool skip = round % 3 != 0;
    const Compare mode = round % 2 == 0 ? Compare::Text : Compare::Binary;
    std::u16string expected = text;
    const std::size_t expectedCount =
        SlowReplaceText(expected, pair.find, pair.replacement, firstOnly, mode, skip);
    std::u16string actual = text;
    // Some texts have the room to grow where they stand.
    if (round % 4 == 1) actual.reserve(actual.size() + static_cast<std::size_t>(round % 40));
    const std::size_t count =
        ReplaceText(actual, pair.find, pair.replacement, firstOnly, mode, skip);
    ASSERT_EQ(actual, expected) << ToUtf8(text) << " " << ToUtf8(pair.find) << " -> "
                                << ToUtf8(pair.replacement) << " skip " << skip;
    ASSERT_EQ(count, expectedCount) << ToUtf8(text);
  }
}

TEST(ReplaceAll, ReplacesEveryOccurrenceIgnoringCase) {
  // Case is ignored: both "<P>" and "<p>" become "<P>&nbsp;", while "</p>" does not match and
  // stays.
  EXPECT_EQ(ReplaceAll(u"<P></p><p>", u"<p>", u"<P>&nbsp;"), u"<P>&nbsp;</p><P>&nbsp;");
}

struct SpanCase {
  std::u16string text, start, end;
  bool firstOnly;
  Compare mode;
  std::u16string expected;
  std::size_t count;
};

TEST(RemoveSpans, Table) {
  // In Text mode the start also matches "<O:"; "</o:p>" stays because it does not begin with the
  // start text.
  const SpanCase cases[] = {
      {u"<p><o:p>x</o:p><O:Q a>y", u"<o:", u">", false, Compare::Text, u"<p>x</o:p>y", 2},
      // The first opening tag without a ">" after it ends the removal.
      {u"a<o:p>b<o:x c", u"<o:", u">", false, Compare::Text, u"ab<o:x c", 1},
      {u"<o:x<o:p>", u"<o:", u">", false, Compare::Text, u"", 1},
      {u"<o:p>", u"<o:", u">", false, Compare::Binary, u"", 1},
      {u"<O:p>", u"<o:", u">", false, Compare::Binary, u"<O:p>", 0},
      {u"<a><b>", u"<", u">", true, Compare::Binary, u"<b>", 1},
      // The end search starts at the span's start, so it may lie inside the start text.
      {u"xaby", u"ab", u"b", false, Compare::Binary, u"xy", 1},
      // Without an end text every start text goes; text joined by a deletion is not
      // searched again before the deletion point.
      {u"a--b--c", u"--", u"", false, Compare::Binary, u"abc", 2},
      {u"aabb", u"ab", u"", false, Compare::Binary, u"ab", 1},
      {u"abc", u"", u">", false, Compare::Binary, u"abc", 0},
  };
  for (const auto& c : cases) {
    std::u16string s = c.text;
    EXPECT_EQ(RemoveSpans(s, c.start, c.end, c.firstOnly, c.mode), c.count) << ToUtf8(c.text);
    EXPECT_EQ(s, c.expected) << ToUtf8(c.text);
  }
}

TEST(RemoveSpans, MatchesOccurrenceByOccurrenceEdit) {
  struct Pair {
    std::u16string_view start, end;
  };
  const Pair pairs[] = {{u"<a", u">"}, {u"ab", u"b"}, {u"a", u""}, {u"ab", u""}, {u"<", u"<"}};
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    const std::u16string text = RandomText(rng, u"<>aAbB", 24);
    const Pair& pair = pairs[static_cast<std::size_t>(round) % std::size(pairs)];
    const bool firstOnly = round % 5 == 0;
    const Compare mode = round % 2 == 0 ? Compare::Text : Compare::Binary;
    std::u16string expected = text;
    const std::size_t expectedCount =
        SlowRemoveSpans(expected, pair.start, pair.end, firstOnly, mode);
    std::u16string actual = text;
    ASSERT_EQ(RemoveSpans(actual, pair.start, pair.end, firstOnly, mode), expectedCount)
        << ToUtf8(text);
    ASSERT_EQ(actual, expected) << ToUtf8(text);
  }
}

TEST(RemoveCrLf, RemovesPairsOnlyInOnePass) {
  // Removal is one pass: in "d\r\r\n\n" the inner pair goes, and the CR and LF that become
  // neighbours remain.
  std::u16string s = u"a\r\nb\rc\nd\r\r\n\n";
  RemoveCrLf(s);
  EXPECT_EQ(s, u"ab\rc\nd\r\n");
}

TEST(SplitText, Pieces) {
  using Pieces = std::vector<std::u16string>;
  // Pieces between separators are kept even when empty, so n separators give n+1 pieces; an empty
  // separator gives the whole text as one piece.
  EXPECT_EQ(SplitText(u"a,,b", u","), (Pieces{u"a", u"", u"b"}));
  EXPECT_EQ(SplitText(u"a,", u","), (Pieces{u"a", u""}));
  EXPECT_EQ(SplitText(u",", u","), (Pieces{u"", u""}));
  EXPECT_EQ(SplitText(u"a::b", u"::"), (Pieces{u"a", u"b"}));
  EXPECT_EQ(SplitText(u"a", u""), (Pieces{u"a"}));
  EXPECT_EQ(SplitText(std::u16string(40000, u','), u",").size(), 40001u);
}

TEST(SplitText, EmptyTextLeavesTheListAlone) {
  std::vector<std::u16string> list{u"old"};
  // An empty text leaves the list untouched, while a non-empty one replaces its contents rather
  // than adding to them.
  SplitText(u"", u",", list);
  EXPECT_EQ(list, std::vector<std::u16string>{u"old"});
  SplitText(u"x,y", u",", list);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"x", u"y"}));
}

TEST(PositionAfter, FindsExactlyFromStart) {
  // Gives the index just past the first case-sensitive match at or after start, or kNotFound.
  // Example: "bc" in "abcABC" is at 1, so 3; from 2 in "abcbc" the match at 3 gives 5.
  EXPECT_EQ(PositionAfter(0, u"abcABC", u"bc"), 3u);
  EXPECT_EQ(PositionAfter(2, u"abcbc", u"bc"), 5u);
  EXPECT_EQ(PositionAfter(0, u"abcABC", u"BD"), kNotFound);
  EXPECT_EQ(PositionAfter(0, u"abc", u"B"), kNotFound);
}

TEST(ReplaceCharAt, MovesPastTheReplacement) {
  std::u16string s = u"a|b";
  std::size_t pos = 1;
  // The character at pos is replaced and pos moves past the inserted text: 1 plus six characters
  // gives 7. A pos at or past the end changes nothing and leaves pos as it was.
  ReplaceCharAt(s, pos, u"&#124;");
  EXPECT_EQ(s, u"a&#124;b");
  EXPECT_EQ(pos, 7u);
  pos = 8;
  ReplaceCharAt(s, pos, u"x");
  EXPECT_EQ(s, u"a&#124;b");
  EXPECT_EQ(pos, 8u);
}

// Below 2048 bytes the size is a plain number; from there on it is in KB, MB or GB with half
// rounded up. Example: 2304 / 1024 = 2.25, shown as 2.3 KB. The exact 1310720 keeps two decimals,
// and any negative value reads as "> 2.0 GB".
TEST(FormatFileSize, ThresholdsAndRounding) {
  const struct {
    std::int32_t bytes;
    std::u16string expected;
  } cases[] = {
      {0, u"0"},
      {1536, u"1536"},
      {2047, u"2047"},
      {2048, u"2.0 KB"},
      {3072, u"3.0 KB"},
      {2304, u"2.3 KB"},  // 2.25 rounds half up
      {1048575, u"1024.0 KB"},
      {1048576, u"1.0 MB"},
      {1572864, u"1.5 MB"},
      {1310720, u"1.25 MB"},
      {1073741823, u"1024.0 MB"},
      {1073741824, u"1.0 GB"},
      {1610612736, u"1.5 GB"},
      {INT32_MAX, u"2.0 GB"},
      {-1, u"> 2.0 GB"},
      {INT32_MIN, u"> 2.0 GB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFileSize(c.bytes), c.expected) << c.bytes;
}

TEST(UrlEncode, FormEncodingInTheAnsiCodePage) {
  EXPECT_EQ(UrlEncode(u"a b+c"), u"a+b+c");
  EXPECT_EQ(UrlEncode(u"Az09$-_.+!*'()"), u"Az09$-_.+!*'()");
  // Spaces become plus and letters, digits and $-_.+!*'() stay. Everything else is percent-encoded
  // byte by byte in the code page, where these expectations give E9 for é and 80 for the euro
  // sign.
  EXPECT_EQ(UrlEncode(u"a&b=c/\u00E9\u20AC"), u"a%26b%3Dc%2F%E9%80");
  EXPECT_EQ(UrlEncode(u"\t~"), u"%09%7E");
  // The result is the encoding of a question mark.
  EXPECT_EQ(UrlEncode(u"\u4E2D"), u"%3F");  // not in the code page
}

TEST(ToIdentifier, KeepsLengthAndAsciiAlphanumerics) {
  // Every character other than an ASCII letter or digit becomes one underscore, so the length is
  // kept.
  EXPECT_EQ(ToIdentifier(u"a-b c9\u00E9Z"), u"a_b_c9_Z");
  EXPECT_EQ(ToIdentifier(u""), u"");
}

TEST(CharClasses, WhitespaceAndQuotes) {
  // Zero-width space counts as whitespace, while no-break space, vertical tab and NUL do not; only
  // the double and single quote are quotes.
  for (const char16_t c : {u'\u200B', u' ', u'\r', u'\n', u'\t', u'\f'}) {
    EXPECT_TRUE(IsWhitespace(c)) << static_cast<int>(c);
  }
  for (const char16_t c : {u'\u00A0', u'\v', u'x', u'\0'}) {
    EXPECT_FALSE(IsWhitespace(c)) << static_cast<int>(c);
  }
  EXPECT_TRUE(IsQuote(u'"'));
  EXPECT_TRUE(IsQuote(u'\''));
  EXPECT_FALSE(IsQuote(u'`'));
}

}  // namespace
}  // namespace quillet::html
