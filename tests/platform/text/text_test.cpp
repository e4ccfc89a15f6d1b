#include "platform/text/text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <random>

namespace quillet::text {
namespace {

TEST(Utf, RoundTripsBmpAndSupplementary) {
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  const std::u16string s = FromUtf8(utf8);
  EXPECT_EQ(s, u"a\u00E9\u20AC\U0001F600z");
  EXPECT_EQ(ToUtf8(s), utf8);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacter) {
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

// A long text is written into a string of its exact size, never grown past it: every
// width of character, and a lone surrogate (three bytes as U+FFFD).
TEST(Utf, Utf8OfExactSize) {
  for (const std::u16string_view unit : {u"a", u"\u00E9", u"\u20AC", u"\U0001F600", u"\xD800"}) {
    std::u16string text;
    for (int i = 0; i < 300; ++i)
      text += unit;
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8.capacity(), utf8.size()) << utf8.substr(0, 4);
  }
}

TEST(Utf, Utf16BytesInEitherOrder) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    bool bigEndian;
    std::u16string text;
  } cases[] = {
      {"<\0p\0>\0\xE9\0\xAC\x20"s, false, u"<p>\u00E9\u20AC"},
      {"\0<\0p\0>\0\xE9\x20\xAC"s, true, u"<p>\u00E9\u20AC"},
      {"\x3D\xD8\x00\xDE"s, false, u"\U0001F600"},
      {"a\0\x00\xD8"s
       "b\0"s,
       false, u"a\uFFFDb"},          // unpaired surrogate
      {"a\0b"s, false, u"a\uFFFD"},  // odd last byte
      {""s, false, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromUtf16Bytes(c.bytes, c.bigEndian), c.text) << ToUtf8(c.text);
  }
}

TEST(CaseFolding, ComparesAndSearchesIgnoringCase) {
  EXPECT_TRUE(EqualsIgnoreCase(u"MsoNormal", u"msonormal"));
  EXPECT_TRUE(EqualsIgnoreCase(u"\u00C9T\u00C9", u"\u00E9t\u00E9"));
  EXPECT_TRUE(EqualsIgnoreCase(u"\u03A3", u"\u03C2"));  // sigma forms fold alike
  EXPECT_FALSE(EqualsIgnoreCase(u"ab", u"abc"));
  EXPECT_EQ(CompareIgnoreCase(u"ABC", u"abd"), std::weak_ordering::less);
  EXPECT_EQ(CompareIgnoreCase(u"abc", u"AB"), std::weak_ordering::greater);
  EXPECT_EQ(CompareIgnoreCase(u"Ab", u"aB"), std::weak_ordering::equivalent);
}

// The fast table must agree with ICU's simple case folding on every BMP code unit.
TEST(CaseFolding, TableAgreesWithIcuEverywhere) {
  int mismatches = 0;
  for (UChar32 c = 0; c < 0x10000; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    const char16_t expected =
        folded <= 0xFFFF ? static_cast<char16_t>(folded) : static_cast<char16_t>(c);
    if (FoldChar(static_cast<char16_t>(c)) != expected) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(FoldChar(u'\u1FBE'), u'\u03B9');
}

// ASCII text is mapped without ICU; it must agree with ICU on every ASCII character.
TEST(CaseFolding, AsciiMapsAsIcuDoes) {
  for (char16_t c = 0; c < 0x80; ++c) {
    const std::u16string one(1, c);
    EXPECT_EQ(ToLower(one)[0], u_tolower(c)) << int(c);
    EXPECT_EQ(ToUpper(one)[0], u_toupper(c)) << int(c);
    EXPECT_EQ(Fold(one)[0], u_foldCase(c, U_FOLD_CASE_DEFAULT)) << int(c);
  }
}

TEST(CaseFolding, FoldKeepsLength) {
  const std::u16string s = u"Stra\u00DFe \u1E9E \U00010400";  // ẞ and Deseret capital
  EXPECT_EQ(Fold(s).size(), s.size());
  EXPECT_EQ(ToUpper(u"abc\u00E9"), u"ABC\u00C9");
  EXPECT_EQ(ToLower(u"<P CLASS>"), u"<p class>");
}

struct FindCase {
  std::u16string haystack, needle;
  std::size_t from;
  Compare mode;
  std::size_t expected;
};

TEST(Find, Table) {
  const FindCase cases[] = {
      {u"<p><B>x</b>", u"<b", 0, Compare::Text, 3},
      {u"<p><B>x</b>", u"<b", 0, Compare::Binary, kNotFound},
      {u"<p><B>x</b>", u"</B>", 0, Compare::Text, 7},
      {u"abcabc", u"abc", 1, Compare::Binary, 3},
      {u"abc", u"", 3, Compare::Binary, 3},
      {u"abc", u"", 4, Compare::Binary, kNotFound},
      {u"abc", u"abcd", 0, Compare::Text, kNotFound},
      {u"xx\u00C9", u"\u00E9", 0, Compare::Text, 2},
      // Units that share the "<" byte (U+013C, U+3C3C) are not "<".
      {u"\u013C\u3C3C<a", u"<A", 0, Compare::Text, 2},
      {u"\u013C\u3C3C<a", u"<a", 0, Compare::Binary, 2},
      {u"<a<b", u"<B", 1, Compare::Text, 2},
      {u"<a<b", u"<B", 3, Compare::Text, kNotFound},
      {u"a&amp;&AMP;", u"&amp;", 2, Compare::Text, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.haystack, c.needle, c.from, c.mode), c.expected)
        << ToUtf8(c.haystack) << " / " << ToUtf8(c.needle);
  }
}

// Random texts and needles over units that fold alike (k, K and the Kelvin sign; s and
// the long s; E and E acute in both cases) against a position-by-position comparison, at
// lengths that end the wide scan at every offset.
TEST(Find, AgreesWithComparingAtEveryPosition) {
  const std::u16string alphabet = u"kK\u212AsS\u017F<a\u00C9\u00E9\u013C";
  std::mt19937 random(5);
  const auto pick = [&](std::size_t length) {
    std::u16string s;
    for (std::size_t i = 0; i < length; ++i)
      s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::u16string haystack = pick(random() % 40);
    const std::u16string needle = pick(1 + random() % 3);
    const std::size_t from = random() % (haystack.size() + 2);
    for (Compare mode : {Compare::Text, Compare::Binary}) {
      std::size_t expected = kNotFound;
      for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        const std::u16string_view at = std::u16string_view(haystack).substr(i, needle.size());
        if (mode == Compare::Text ? EqualsIgnoreCase(at, needle) : at == needle) {
          expected = i;
          break;
        }
      }
      ASSERT_EQ(Find(haystack, needle, from, mode), expected)
          << ToUtf8(haystack) << " / " << ToUtf8(needle) << " from " << from;
    }
  }
}

TEST(FindChar, AgreesWithTheStandardSearch) {
  // Every unit whose low or high byte is "<" or NUL, at every alignment and start.
  const std::u16string text = u"a<\u3C00\u003C\u013C\u3C3C\u0100\u0000x<";
  for (char16_t c : {u'<', u'\u013C', u'\u3C3C', u'\u3C00', u'\u0100', u'\0', u'y'}) {
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      const std::size_t expected = from < text.size() ? text.find(c, from) : kNotFound;
      EXPECT_EQ(FindChar(text, c, from), expected) << static_cast<int>(c) << " from " << from;
    }
  }
}

TEST(Find, LastAndAffixes) {
  EXPECT_EQ(FindLast(u"a.b.C", u".", kNotFound), 3u);
  EXPECT_EQ(FindLast(u"a.b.C", u"c", kNotFound, Compare::Text), 4u);
  EXPECT_EQ(FindLast(u"a.b.C", u".", 2), 1u);
  EXPECT_EQ(FindLast(u"abc", u"x"), kNotFound);
  EXPECT_TRUE(StartsWith(u"<IMG src", u"<img ", Compare::Text));
  EXPECT_FALSE(StartsWith(u"<IMG src", u"<img ", Compare::Binary));
  EXPECT_TRUE(EndsWith(u"page.HTM", u".htm", Compare::Text));
  EXPECT_EQ(TrimSpaces(u"  a b  "), u"a b");
  EXPECT_EQ(TrimSpaces(u"   "), u"");
}

}  // namespace
}  // namespace quillet::text
