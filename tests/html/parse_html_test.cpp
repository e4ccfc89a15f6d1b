/*
 * Tests the HTML tag and attribute scanning helpers: tag and end-tag searches, markup ends,
 * attribute lookup and value parsing, quoting, formatting, in-place setting, style properties and
 * anchor and image tag parsing. Two randomized tests run 20000 short strings drawn from a small
 * alphabet of markup characters with fixed seeds. They compare FindAttribute and
 * ParseAttributeValue with reference versions defined here that scan the whole text. The other
 * tests are tables of inputs with expected positions or strings, and each failure message prints
 * the input as UTF-8.
 */
#include "html/parse_html.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet::html {
namespace {

using text::ToUtf8;

// One row for the tag searches: the text, the index to search from, the tag name, and the expected
// index of the matching "<" or kNotFound.
struct FindCase {
  std::u16string s;
  std::size_t start;
  std::u16string name;
  std::size_t expected;
};

// The attribute search as first written: it searches the whole rest of the text and only
// then rejects a match beyond the current tag. The bounded search must agree with it.
std::optional<AttributeValue> WholeTextFindAttribute(std::size_t start, std::u16string_view s,
                                                     std::u16string_view name) {
  // The reference looks for "name=". A hit that is not at index 0 and is not preceded by a space
  // is retried as " name=", and the result points just past that space.
  std::u16string look(name);
  look += u'=';
  std::size_t at = text::FindIgnoreCase(s, look, start);
  // Example: "<img nsrc=x src=y>" for "src" first hits at 6 after "n", then finds " src=" at 11,
  // so at becomes 12.
  if (at != kNotFound && at > 0 && s[at - 1] != u' ') {
    const std::size_t spaced = text::FindIgnoreCase(s, u" " + look, at);
    at = spaced == kNotFound ? kNotFound : spaced + 1;
  }
  if (at == kNotFound) return std::nullopt;
  // A match past the current tag's end is rejected; when the tag never closes, any match in the
  // rest of the text counts.
  const TagEnd end = FindTagEnd(start, s);
  if (end.position != kNotFound && at > end.position) return std::nullopt;
  // The value is read from just after the "=".
  return ParseAttributeValue(at + look.size(), s);
}

TEST(FindAttribute, AgreesWithASearchOfTheWholeText) {
  // A fixed seed makes any failure reproducible from the printed input and start.
  std::mt19937 random(20261213);
  // The alphabet mixes tag punctuation, both quote kinds and letters of both cases, so names
  // match, case folding is exercised and tags end often.
  constexpr std::u16string_view kAlphabet = u"<>/ =\"'aAbx";
  const std::u16string names[] = {u"a", u"AB", u"b"};
  for (int round = 0; round < 20000; ++round) {
    std::u16string s(random() % 24, u' ');
    for (auto& c : s)
      c = kAlphabet[random() % kAlphabet.size()];
    // Start runs from 0 to the text size inclusive, so a search from the very end is covered.
    const std::size_t start = random() % (s.size() + 1);
    for (const auto& name : names) {
      const auto expected = WholeTextFindAttribute(start, s, name);
      const auto found = FindAttribute(start, s, name);
      // ASSERT ends the test at the first disagreement about presence, before the span fields of
      // an empty optional are compared.
      ASSERT_EQ(found.has_value(), expected.has_value()) << ToUtf8(s) << " at " << start;
      if (!found) continue;
      EXPECT_EQ(found->start, expected->start) << ToUtf8(s);
      EXPECT_EQ(found->length, expected->length) << ToUtf8(s);
    }
  }
}

// The value reading as first written: an unquoted value ends at the tag's end found first,
// or at a space before it.
AttributeValue WholeTextParseAttributeValue(std::size_t pos, std::u16string_view s) {
  // Positions past the end are clamped, so the test's pos of size plus one behaves like the end.
  pos = std::min(pos, s.size());
  while (pos < s.size() && IsWhitespace(s[pos]))
    ++pos;
  // A quoted value spans both quotes: for "\"x\"" at 8 the closing quote is at 10, giving length
  // 3.
  const bool quote = pos < s.size() && IsQuote(s[pos]);
  if (quote) {
    const std::size_t close = s.find(s[pos], pos + 1);
    if (close != kNotFound) return {pos, close - pos + 1, true};
  }
  // An unclosed quote falls through to here, so its value runs from the quote to the tag end with
  // quoted false.
  const std::size_t tagEnd = FindTagEnd(pos, s).position;
  std::size_t end = tagEnd == kNotFound ? s.size() : tagEnd;
  if (!quote) {
    // Only a plain space ends an unquoted value, and only when it is at or before the tag end; a
    // tab does not.
    const std::size_t space = s.find(u' ', pos);
    if (space != kNotFound && (tagEnd == kNotFound || tagEnd >= space)) end = space;
  }
  // When the tag end is at or before pos, the length is zero rather than wrapping below zero.
  return {pos, end > pos ? end - pos : 0, false};
}

TEST(ParseAttributeValue, AgreesWithTheReadingUpToTheTagEnd) {
  std::mt19937 random(20261214);
  constexpr std::u16string_view kAlphabet = u"<>/ =\"'\tax";
  for (int round = 0; round < 20000; ++round) {
    std::u16string s(random() % 16, u' ');
    for (auto& c : s)
      c = kAlphabet[random() % kAlphabet.size()];
    // Pos can be one past the end, which exercises the clamping.
    const std::size_t pos = random() % (s.size() + 2);
    const AttributeValue expected = WholeTextParseAttributeValue(pos, s);
    const AttributeValue found = ParseAttributeValue(pos, s);
    EXPECT_EQ(found.start, expected.start) << ToUtf8(s) << " at " << pos;
    EXPECT_EQ(found.length, expected.length) << ToUtf8(s) << " at " << pos;
    EXPECT_EQ(found.quoted, expected.quoted) << ToUtf8(s) << " at " << pos;
  }
}

// FindTag matches the name case-insensitively and only when ">", "/", a space, CR, LF or the text
// end follows it; a tab does not. For example, "<BR>" is skipped when searching for "B".
TEST(FindTag, StopsOnlyAtTheWholeName) {
  const FindCase cases[] = {
      {u"<p><BR><b>x", 0, u"B", 7},
      {u"<BODY><B>", 0, u"b", 6},
      {u"<b class=x>", 0, u"B", 0},
      {u"<b/>", 0, u"B", 0},
      {u"<b\r\n>", 0, u"B", 0},
      {u"x<B", 0, u"b", 1},  // at the very end of the text
      {u"<b\tclass=x>", 0, u"B", kNotFound},
      {u"<b><b>", 1, u"B", 3},
      {u"<b>", 4, u"B", kNotFound},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindTag(c.start, c.s, c.name), c.expected) << ToUtf8(c.s);
}

// The search starts inside an element and counts nested opens of the same name. In
// "<b>x<b>y</b>z</b>" from 2, the first "</b>" at 8 closes the inner element, so 13 is returned;
// "<br>" is not counted.
TEST(FindMatchingEndTag, CountsNestedElements) {
  const FindCase cases[] = {
      {u"<b>x<b>y</b>z</b>", 2, u"B", 13},  // the outer element's end tag
      {u"<b>x<b>y</b>z</b>", 6, u"B", 8},    {u"<B>x</b>", 2, u"b", 4},
      {u"<b>x<b>y</b>", 2, u"b", kNotFound},  // the outer end tag is missing
      {u"<b>x</b >", 2, u"b", kNotFound},     // a space before ">" is not recognised
      {u"<b>x<br>y</b>", 2, u"b", 9},        {u"<b>", 5, u"b", kNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindMatchingEndTag(c.start, c.s, c.name), c.expected) << ToUtf8(c.s);
  }
}

// The result is the index of the closing ">", and for a comment that is the ">" of "-->". A
// position that is not at "<", is past the end or is kNotFound gives kNotFound.
TEST(FindMarkupEnd, CommentsSectionsAndTags) {
  const struct {
    std::u16string s;
    std::size_t pos, expected;
  } cases[] = {
      {u"<!-- a > b -->x", 0, 13}, {u"<!-- a > b", 0, kNotFound},  // never closed
      {u"<!-- abc", 0, kNotFound}, {u"<!---->", 0, 6},
      {u"<![if !x]>y", 0, 9},      {u"x<p class=a>", 1, 11},
      {u"x<p>", 0, kNotFound},  // not at a "<"
      {u"<p", 0, kNotFound},       {u"<p>", 0, 2},
      {u"<p>", 3, kNotFound},      {u"<p>", kNotFound, kNotFound},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindMarkupEnd(c.pos, c.s), c.expected) << ToUtf8(c.s);
}

// For "/>" the reported position is the "/" with kind EmptyElement, while a plain ">" is reported
// with kind Close. A start already on ">" returns that index.
TEST(FindTagEnd, KindOfEnd) {
  const struct {
    std::u16string s;
    std::size_t start, position;
    TagEndKind kind;
  } cases[] = {
      {u"<br/>", 0, 3, TagEndKind::EmptyElement},
      {u"<p a=1>", 0, 6, TagEndKind::Close},
      {u">", 0, 0, TagEndKind::Close},
      {u"<p", 0, kNotFound, TagEndKind::None},
      {u"<p><b/>", 3, 5, TagEndKind::EmptyElement},
  };
  for (const auto& c : cases) {
    const TagEnd end = FindTagEnd(c.start, c.s);
    EXPECT_EQ(end.position, c.position) << ToUtf8(c.s);
    EXPECT_EQ(end.kind, c.kind) << ToUtf8(c.s);
  }
}

// GetAttribute returns the value without its enclosing quotes, or an empty string when no
// attribute matches within the tag. An unclosed quote keeps its opening quote and runs to the tag
// end.
TEST(GetAttribute, Values) {
  const struct {
    std::u16string s, name;
    std::size_t start;
    std::u16string expected;
  } cases[] = {
      {u"<img src=\"a b.gif\">", u"src", 0, u"a b.gif"},
      {u"<img src=a b.gif>", u"src", 0, u"a"},
      {u"<img src=a.gif/>", u"src", 0, u"a.gif"},
      {u"<img src=a.gif>", u"src", 0, u"a.gif"},
      {u"<IMG SRC='a.gif'>", u"src", 0, u"a.gif"},
      {u"<img src=  \"a.gif\">", u"src", 0, u"a.gif"},
      {u"<img src=\"a b.gif>", u"src", 0, u"\"a b.gif"},  // no closing quote: to the tag end
      {u"<img src=a.gif", u"src", 0, u"a.gif"},
      {u"<img src=>", u"src", 0, u""},
      {u"<img src=", u"src", 0, u""},
      {u"src=x", u"src", 0, u"x"},
      {u"<img nsrc=x src=y>", u"src", 0, u"y"},
      // No width in this tag: the next tag's width does not count.
      {u"<img alt=x><img width=5>", u"width", 0, u""},
      {u"<img alt=x><img width=5>", u"width", 11, u"5"},
      // The name must follow a space: a line break or tab alone does not do.
      {u"<img\nsrc=\"a.gif\">", u"src", 0, u""},
      {u"<img\tsrc=a.gif>", u"src", 0, u""},
      {u"<img src =\"a.gif\">", u"src", 0, u""},
      {u"<img alt=\"x src=y\">", u"src", 0, u"y\""},  // found inside a value, as written
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetAttribute(c.s, c.name, c.start), c.expected) << ToUtf8(c.s);
  }
}

// The span starts at the opening quote: 8 in "<a href=\"x\" id=y>", with length 3 covering
// "\"x\"". The name "HREF" matches "href" regardless of case.
TEST(FindAttribute, QuotedValueSpanIncludesTheQuotes) {
  const auto value = FindAttribute(0, u"<a href=\"x\" id=y>", u"HREF");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->start, 8u);
  EXPECT_EQ(value->length, 3u);
  EXPECT_TRUE(value->quoted);
  EXPECT_FALSE(FindAttribute(0, u"<a id=y>", u"href").has_value());
}

// The unquoted value stops before the "/" of "/>". Spaces and tabs are skipped before it starts,
// and pos 9 on a three-character text clamps to 3 with length 0.
TEST(ParseAttributeValue, UnquotedEnds) {
  const struct {
    std::u16string s;
    std::size_t pos, start, length;
  } cases[] = {
      {u"a=x y>", 2, 2, 1}, {u"a=x>", 2, 2, 1},
      {u"a=x/>", 2, 2, 1},  // before the "/" of "/>"
      {u"a=/>", 2, 2, 0},   {u"a= \t x", 2, 5, 1},
      {u"a=  ", 2, 4, 0},  // whitespace skipping stops at the end
      {u"a=x", 9, 3, 0},
  };
  for (const auto& c : cases) {
    const AttributeValue value = ParseAttributeValue(c.pos, c.s);
    EXPECT_EQ(value.start, c.start) << ToUtf8(c.s);
    EXPECT_EQ(value.length, c.length) << ToUtf8(c.s);
    EXPECT_FALSE(value.quoted) << ToUtf8(c.s);
  }
}

// QuoteValue uses double quotes by default. A value enclosed by a matching pair with no inner
// quote of that kind is kept as is. A value with only double quotes inside gets single quotes. A
// value with both kinds has its double quotes turned into single ones. The second check shows that
// quoting a result again leaves it unchanged.
TEST(QuoteValue, ChoosesTheQuotes) {
  const struct {
    std::u16string value, expected;
  } cases[] = {
      {u"", u"\"\""},
      {u"abc", u"\"abc\""},
      {u"\"abc\"", u"\"abc\""},
      {u"'abc'", u"'abc'"},
      {u"say \"hi\"", u"'say \"hi\"'"},
      {u"it's", u"\"it's\""},
      {u"\"hi\" it's", u"\"'hi' it's\""},
      // Not an enclosing pair: quoted like any other value.
      {u"\"", u"'\"'"},
      {u"\"abc'", u"\"'abc'\""},
      {u"\"a\"b\"", u"'\"a\"b\"'"},
  };
  for (const auto& c : cases) {
    const std::u16string quoted = QuoteValue(c.value);
    EXPECT_EQ(quoted, c.expected) << ToUtf8(c.value);
    EXPECT_EQ(QuoteValue(quoted), quoted) << ToUtf8(c.value);
  }
}

// The name is lowercased and a space is put before it. Each "&" becomes "&amp;" except where
// "&amp;" is already written, so "&lt;" is escaped again.
TEST(FormatAttr, LowerCaseNameAndAmpersands) {
  const struct {
    std::u16string name, value, expected;
  } cases[] = {
      {u"ALT", u"a&amp;b&c", u" alt=\"a&amp;b&amp;c\""},
      {u"Title", u"&lt;", u" title=\"&amp;lt;\""},
      {u"x", u"&&amp;", u" x=\"&amp;&amp;\""},
      {u"x", u"", u" x=\"\""},
      {u"x", u"'&'", u" x='&amp;'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatAttr(c.name, c.value), c.expected) << ToUtf8(c.value);
  }
}

// An existing value is replaced in place by the QuoteValue result, keeping the existing name and
// leaving "&" unescaped. A missing attribute is inserted in FormatAttr form before ">", before the
// "/" of "/>", or at the text end when the tag never closes.
TEST(SetAttribute, ReplacesOrInserts) {
  const struct {
    std::u16string s, name, value;
    std::size_t start;
    std::u16string expected;
  } cases[] = {
      {u"<img alt=\"x\" src=a>", u"ALT", u"y", 0, u"<img alt=\"y\" src=a>"},
      {u"<img alt=x src=a>", u"alt", u"y", 0, u"<img alt=\"y\" src=a>"},
      {u"<img alt=x>", u"alt", u"say \"hi\" it's", 0, u"<img alt=\"say 'hi' it's\">"},
      {u"<img alt=x>", u"alt", u"a&b", 0, u"<img alt=\"a&b\">"},  // no escaping in place
      {u"<img src=a>", u"WIDTH", u"5", 0, u"<img src=a width=\"5\">"},
      {u"<img src=a>", u"alt", u"a&b", 0, u"<img src=a alt=\"a&amp;b\">"},
      {u"<br/>", u"class", u"c", 0, u"<br class=\"c\"/>"},
      {u"<img src=a", u"alt", u"x", 0, u"<img src=a alt=\"x\""},
      {u"<p><img src=a>", u"alt", u"x", 3, u"<p><img src=a alt=\"x\">"},
  };
  for (const auto& c : cases) {
    std::u16string s = c.s;
    SetAttribute(s, c.name, c.value, c.start);
    EXPECT_EQ(s, c.expected) << ToUtf8(c.s);
  }
}

// Property names match whole and case-insensitively, and values are trimmed. "color" does not
// match inside "background-color", and a space before the colon means no match.
TEST(GetStyleProperty, WholeNamesOnly) {
  const struct {
    std::u16string style, name, expected;
  } cases[] = {
      {u"color: red; background-color: blue", u"color", u"red"},
      {u"background-color: blue; color:red", u"color", u"red"},
      {u"background-color: blue", u"color", u""},
      {u"WIDTH:5px", u"width", u"5px"},
      {u"a:1;width:  7px  ", u"width", u"7px"},
      {u"style=\"width:7px", u"width", u"7px"},
      {u"width : 5px", u"width", u""},  // a space before the colon
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetStyleProperty(c.style, c.name), c.expected) << ToUtf8(c.style);
  }
}

// The anchor and image parsers turn backslashes in href and src into forward slashes. A tag name
// that only starts with "a" or "img", or a name followed by a line break, gives empty fields.
TEST(ParseTags, AnchorAndImage) {
  const AnchorTag anchor = ParseAnchorTag(u"<a href=\"x\\y.htm\" target=_blank>");
  EXPECT_EQ(anchor.href, u"x/y.htm");
  EXPECT_EQ(anchor.target, u"_blank");
  EXPECT_EQ(ParseAnchorTag(u"<abbr href=x>").href, u"");
  EXPECT_EQ(ParseAnchorTag(u"<A\nhref=x>").href, u"");

  const ImageTag image = ParseImageTag(
      u"<IMG src=\"pics\\a.gif\" alt='A b' align=left width=10 height=\"20\" border=0 "
      u"hspace=1 vspace=2>");
  EXPECT_EQ(image.src, u"pics/a.gif");
  EXPECT_EQ(image.alt, u"A b");
  EXPECT_EQ(image.align, u"left");
  EXPECT_EQ(image.width, u"10");
  EXPECT_EQ(image.height, u"20");
  EXPECT_EQ(image.border, u"0");
  EXPECT_EQ(image.hspace, u"1");
  EXPECT_EQ(image.vspace, u"2");
  EXPECT_EQ(ParseImageTag(u"<IMAGE src=a>").src, u"");
}

}  // namespace
}  // namespace quillet::html
