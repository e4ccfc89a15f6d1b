/*
 * Checks the JSON reader and writer: values built with Set and Push survive Write then Parse,
 * object members keep their order, numbers are written in short form, escapes and surrogates
 * decode, text that is not UTF-8 is refused on read and replaced on write, and malformed text
 * fails with a readable reason. Parse reports into an optional error string and takes a nesting
 * limit, which it enforces without recursing.
 */
#include "web/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quillet::web::json {
namespace {

TEST(JsonTest, ValuesSurviveAWriteAndARead) {
  Value object;
  object.Set("type", "state");
  object.Set("n", 42);
  object.Set("half", 0.5);
  object.Set("flag", true);
  object.Set("none", Value());
  // UTF-16 text with an astral character, quotes, a backslash and control characters, so every
  // escape the writer makes must read back.
  object.Set("text", u"Gr\u00FC\u00DFe \U0001F600 \"quoted\" \\ \n\t\x01");
  Value list = Array();
  list.Push(1).Push("two").Push(Array());
  object.Set("list", list);

  const std::string written = Write(object);
  const auto read = Parse(written);
  ASSERT_TRUE(read.has_value()) << written;
  EXPECT_EQ(*read, object);
  EXPECT_EQ((*read)["n"].Integer(), 42);
  EXPECT_EQ((*read)["text"].Text(), u"Gr\u00FC\u00DFe \U0001F600 \"quoted\" \\ \n\t\x01");
  // A whole double is written without a fraction.
  EXPECT_EQ(Write(Value(3.0)), "3");
  EXPECT_EQ(Write(Value(-0.25)), "-0.25");
}

TEST(JsonTest, MembersKeepTheirOrder) {
  const std::string text = R"({"z":1,"a":{"y":[3,2,1],"b":null},"m":"x"})";
  const auto read = Parse(text);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Members().front().first, "z");
  // Written without spaces, the text comes back byte for byte, which holds only if member order is
  // kept.
  EXPECT_EQ(Write(*read), text);
  // A name given twice is written once, with the value that reading it gives.
  const auto twice = Parse(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ((*twice)["b"].Integer(), 1);
  EXPECT_EQ(Write(*twice), R"({"b":1,"a":2})");
}

// 123456789012345 is still written out in full, while 1e15 switches to exponent form; NaN and
// infinity have no JSON form and become null.
TEST(JsonTest, NumbersAreWrittenShortAndWholeOnesWithoutAFraction) {
  struct Case {
    double number;
    const char* written;
  };
  const Case kCases[] = {
      {3.0, "3"},
      {-0.25, "-0.25"},
      {0.1, "0.1"},
      {123456789012345.0, "123456789012345"},
      {-42.0, "-42"},
      {1e15, "1e+15"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Write(Value(c.number)), c.written) << c.number;
  // Huge numbers read as doubles; one beyond a double's range is refused.
  const auto big = Parse("123456789012345678901234567890");
  ASSERT_TRUE(big.has_value());
  EXPECT_DOUBLE_EQ(*big->Number(), 1.2345678901234568e29);
  EXPECT_EQ(big->Integer(), std::nullopt);
  std::string error;
  EXPECT_FALSE(Parse("[1e400]", &error).has_value());
  EXPECT_NE(error.find("overflow"), std::string::npos) << error;
}

TEST(JsonTest, EscapesAndSurrogatePairsAreDecoded) {
  const auto read = Parse(R"({"a":"\u00e9\ud83d\ude00\/\"","b":[true,false,null],"c":-1.5e2})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)["a"].Text(), u"\u00E9\U0001F600/\"");
  EXPECT_EQ((*read)["b"][std::size_t{0}].Bool(), true);
  EXPECT_TRUE((*read)["b"][2].IsNull());
  EXPECT_EQ((*read)["c"].Number(), -150.0);
  // Missing members and wrong kinds read as null / nothing.
  EXPECT_TRUE((*read)["missing"].IsNull());
  // A string member has no integer value.
  EXPECT_EQ((*read)["a"].Integer(), std::nullopt);
}

// The page's JSON.stringify escapes a broken surrogate pair instead of refusing it.
TEST(JsonTest, EscapedLoneSurrogatesReadAsReplacementCharacters) {
  struct Case {
    const char* json;
    std::u16string text;
  };
  const Case kCases[] = {
      {R"("\ud800x")", u"\uFFFDx"},           {R"("\udc00")", u"\uFFFD"},
      {R"("\ud800\ud800")", u"\uFFFD\uFFFD"}, {R"("\ud800\u0041")", u"\uFFFDA"},
      {R"("a\udbff")", u"a\uFFFD"},           {R"("\ud83d\ude00\ud83d")", u"\U0001F600\uFFFD"},
      {R"("\\ud800")", u"\\ud800"},  // an escaped backslash, then plain letters
      {R"("\\\ud800")", u"\\\uFFFD"},
  };
  for (const Case& c : kCases) {
    const auto read = Parse(c.json);
    ASSERT_TRUE(read.has_value()) << c.json;
    EXPECT_EQ(read->Text(), c.text) << c.json;
  }
}

// Raw bytes inside strings must be valid UTF-8 with no overlong forms or encoded surrogates, and
// the error names UTF-8.
TEST(JsonTest, TextThatIsNotUtf8IsRefusedOnReadAndReplacedOnWrite) {
  const char* const kBad[] = {
      "\"\xff\"",          // never in UTF-8
      "\"\xc3\"",          // a sequence cut short
      "\"\xc0\xaf\"",      // an overlong form
      "\"\xed\xa0\x80\"",  // an encoded surrogate
      "[\"ok\",\"\xe2\x82\"]",
  };
  for (const char* text : kBad) {
    std::string error;
    EXPECT_FALSE(Parse(text, &error).has_value()) << text;
    EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
  }
  // An invalid byte is written as U+FFFD, encoded as EF BF BD.
  EXPECT_EQ(Write(Value(std::string("a\xff"
                                    "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
  // UTF-16 text with a lone surrogate is written with U+FFFD in its place.
  EXPECT_EQ(Write(Value(u"x\xD800y")), "\"x\xEF\xBF\xBDy\"");
  std::string quoted;
  AppendQuoted(quoted, std::u16string_view(u"\xDC00\U0001F600"));
  EXPECT_EQ(quoted, "\"\xEF\xBF\xBD\xF0\x9F\x98\x80\"");
}

// Columns count from 1 at the offending character: in "[1 2]" the '2' is the fourth character, and
// in {"a" 1} the '1' is the sixth. Messages carry no library prefix.
TEST(JsonTest, MalformedTextIsRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* why;  // a part of the error
  };
  const Case kCases[] = {
      {"", "unexpected end of input"},
      {"{", "unexpected end of input"},
      {"{\"a\":}", "unexpected '}'"},
      {"[1,]", "unexpected ']'"},
      {"[1 2]", "column 4"},
      {"\"open", "missing closing quote"},
      {"01", "expected end of input"},
      {"1.", "expected digit after '.'"},
      {"-", "expected digit after '-'"},
      {"tru", "invalid literal"},
      {"nul", "invalid literal"},
      {"{\"a\" 1}", "column 6"},
      {"{1:2}", "expected string literal"},
      {"\"\t\"", "control character"},
      {"\"\\x\"", "after backslash"},
      {"\"\\u12\"", "4 hex digits"},
      {"[] []", "expected end of input"},
      {"{\"a\":1,}", "expected string literal"},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_FALSE(Parse(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    EXPECT_FALSE(error.starts_with("[json.exception")) << error;
  }
}

TEST(JsonTest, NestingIsBoundedWithoutRecursion) {
  // Opens depth containers, giving each object the key "a", puts inner in the middle, then closes
  // them all.
  const auto nested = [](int depth, char open, char close, std::string_view inner = {}) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
      text += open;
      if (open == '{') text += "\"a\":";
    }
    text += inner;
    text.append(static_cast<std::size_t>(depth), close);
    return text;
  };
  struct Case {
    std::string text;
    int maxDepth;
    bool accepted;
  };
  // Depth counts containers, so a limit of zero admits only a scalar, and a nesting exactly at the
  // limit passes while one deeper fails. The 200,000-deep case stays within its limit but fails on
  // its missing closers; the reader must survive both long texts, and their error text is not
  // checked.
  const Case kCases[] = {
      {nested(kDefaultMaxDepth, '[', ']'), kDefaultMaxDepth, true},
      {nested(kDefaultMaxDepth + 1, '[', ']'), kDefaultMaxDepth, false},
      {nested(kDefaultMaxDepth, '{', '}', "1"), kDefaultMaxDepth, true},
      {nested(kDefaultMaxDepth + 1, '{', '}', "1"), kDefaultMaxDepth, false},
      {nested(100, '[', ']'), 200, true},
      {nested(3, '[', ']'), 2, false},
      {"[1,[2],{\"a\":[3]}]", 3, true},
      {"[1,[2],{\"a\":[3]}]", 2, false},
      {"7", 0, true},
      {"[]", 0, false},
      // Far deeper than any stack would hold were the reader recursive.
      {std::string(200'000, '['), 200'000, false},
      {std::string(1'000'000, '['), kDefaultMaxDepth, false},
  };
  for (const Case& c : kCases) {
    std::string error;
    EXPECT_EQ(Parse(c.text, &error, c.maxDepth).has_value(), c.accepted)
        << c.text.substr(0, 80) << " (at most " << c.maxDepth << ")";
    if (!c.accepted && c.text.size() < 1000) {
      EXPECT_NE(error.find("nested deeper than " + std::to_string(c.maxDepth)), std::string::npos)
          << error;
    }
  }
  // The default limit is the same one Limits carries.
  EXPECT_EQ(kDefaultMaxDepth, Limits{}.maxJsonDepth);
}

}  // namespace
}  // namespace quillet::web::json
