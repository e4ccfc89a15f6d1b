#include "web/json.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Write(Value(3.0)), "3");
  EXPECT_EQ(Write(Value(-0.25)), "-0.25");
}

TEST(JsonTest, EscapesAndSurrogatePairsAreDecoded) {
  const auto read = Parse(R"({"a":"\u00e9\ud83d\ude00\/\"","b":[true,false,null],"c":-1.5e2})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)["a"].Text(), u"\u00E9\U0001F600/\"");
  EXPECT_EQ((*read)["b"][std::size_t{0}].Bool(), true);
  EXPECT_TRUE((*read)["b"][2].IsNull());
  EXPECT_EQ((*read)["c"].Number(), -150.0);
  // A lone surrogate becomes U+FFFD rather than broken UTF-8.
  EXPECT_EQ(Parse(R"("\ud800x")")->Text(), u"\uFFFDx");
  // Missing members and wrong kinds read as null / nothing.
  EXPECT_TRUE((*read)["missing"].IsNull());
  EXPECT_EQ((*read)["a"].Integer(), std::nullopt);
}

TEST(JsonTest, MalformedTextIsRefusedWithAReason) {
  const char* const kBad[] = {
      "",       "{",       "{\"a\":}",  "[1,]",  "[1 2]",     "\"open",
      "01",     "1.",      "-",         "tru",   "{\"a\" 1}", "{1:2}",
      "\"\t\"", "\"\\x\"", "\"\\u12\"", "[] []", "nul",       "{\"a\":1,}",
  };
  for (const char* text : kBad) {
    std::string error;
    EXPECT_FALSE(Parse(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Nesting is bounded: a hostile page cannot exhaust the stack.
  EXPECT_FALSE(Parse(std::string(100000, '[')).has_value());
  EXPECT_TRUE(Parse(std::string(100, '[') + std::string(100, ']')).has_value());
}

}  // namespace
}  // namespace quillet::web::json
