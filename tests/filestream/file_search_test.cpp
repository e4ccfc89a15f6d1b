/*
 * Checks WildcardMatch on bare names and AnyEntryMatches against real entries of a temporary
 * directory. The first test is a table of pattern, name and expected result. The second builds a
 * file, two directories and a dangling link, then asks about exact names and patterns as UTF-16
 * paths made from the directory's path.
 */
#include "filestream/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/registry/temp_dir.h"
#include "platform/text/text.h"

namespace quillet::filestream {
namespace {

// Matching is case-sensitive and brackets are plain characters. '?' takes exactly one character
// and '*' may take none, so "**x" matches "x".
TEST(WildcardMatch, Patterns) {
  struct Case {
    std::u16string_view pattern, name;
    bool match;
  } cases[] = {
      {u"*", u"", true},
      {u"*", u"abc", true},
      {u"?", u"", false},
      {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},
      {u"*.txt", u"a.txt", true},
      {u"*.txt", u"a.txt.bak", false},
      {u"*.TXT", u"a.txt", false},
      {u"a*b*c", u"aXbYbZc", true},
      {u"a*b*c", u"aXbYbZ", false},
      {u"**x", u"x", true},
      {u"[ab]", u"[ab]", true},
      {u"data-??.bin", u"data-01.bin", true},
      {u"data-??.bin", u"data-1.bin", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
        << text::ToUtf8(c.pattern) << " vs " << text::ToUtf8(c.name);
  }
}

TEST(AnyEntryMatches, FilesDirectoriesAndPatterns) {
  quillet::testing::TempDir dir;
  std::ofstream(dir / "report-1.bin") << "x";
  std::filesystem::create_directory(dir / "pictures");
  std::filesystem::create_directory(dir / "empty");
  // The link's target is never created, yet the entry still counts, so the link itself is what is
  // looked at.
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  auto at = [&](const std::string& name) { return text::FromUtf8((dir / name).string()); };

  EXPECT_TRUE(AnyEntryMatches(at("report-1.bin")));
  EXPECT_TRUE(AnyEntryMatches(at("pictures")));  // directories count
  EXPECT_TRUE(AnyEntryMatches(at("dangling")));
  EXPECT_TRUE(AnyEntryMatches(at("report-?.bin")));
  EXPECT_TRUE(AnyEntryMatches(at("*.bin")));
  EXPECT_TRUE(AnyEntryMatches(at("pic*")));
  EXPECT_FALSE(AnyEntryMatches(at("report-??.bin")));
  EXPECT_FALSE(AnyEntryMatches(at("*.txt")));
  EXPECT_FALSE(AnyEntryMatches(at("missing")));
  EXPECT_FALSE(AnyEntryMatches(at("empty/*")));  // "." and ".." are no matches
  EXPECT_FALSE(AnyEntryMatches(at("nodir/*")));
  EXPECT_FALSE(AnyEntryMatches(u""));
}

}  // namespace
}  // namespace quillet::filestream
