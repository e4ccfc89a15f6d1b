/*
 * Tests the URL and path helpers: telling absolute, relative and root-relative addresses apart,
 * joining and splitting URLs, resolving addresses against the thread's page location, taking a
 * path apart into name, folder and extension, turning backslashes into slashes, and checking that
 * a file exists.
 */
#include "html/file_functions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "html/page_location.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

using text::ToUtf8;

// A scheme, a leading "//", a drive letter or "mailto:" counts as absolute, and relative is
// exactly the opposite; only a single leading slash is root-relative, and the empty string is
// relative but not root-relative.
TEST(UrlKinds, AbsoluteRelativeRootRelative) {
  const struct {
    std::u16string url;
    bool absolute, rootRelative;
  } cases[] = {
      {u"http://host/a", true, false},
      {u"//host/a", true, false},
      {u"c:\\x", true, false},
      {u"mailto:a@b.com", true, false},
      {u"a/b.gif", false, false},
      {u"/img/a.gif", false, true},
      {u"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAbsoluteUrl(c.url), c.absolute) << ToUtf8(c.url);
    EXPECT_EQ(IsRelativeUrl(c.url), !c.absolute) << ToUtf8(c.url);
    EXPECT_EQ(IsRootRelativeUrl(c.url), c.rootRelative) << ToUtf8(c.url);
  }
}

// Slashes at the seam collapse to one, and an empty side returns the other side as it is.
TEST(JoinUrl, ExactlyOneSlashBetween) {
  const struct {
    std::u16string base, rel, expected;
  } cases[] = {
      {u"http://h/", u"/a", u"http://h/a"},
      {u"http://h", u"a", u"http://h/a"},
      {u"http://h/", u"a", u"http://h/a"},
      {u"http://h", u"/a", u"http://h/a"},
      {u"", u"a", u"a"},
      {u"b", u"", u"b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinUrl(c.base, c.rel), c.expected) << ToUtf8(c.base) << " + " << ToUtf8(c.rel);
  }
}

// The root is scheme, host and port; the path keeps its leading slash, loses a trailing one and
// defaults to "/", and backslashes become slashes. Without a scheme, "/a/b" has an empty root
// while "a" is taken as a root.
TEST(SplitUrl, RootAndPath) {
  const struct {
    std::u16string url, root, path;
  } cases[] = {
      {u"http://host/a/b/", u"http://host", u"/a/b"},
      {u"http://host:81/a.gif", u"http://host:81", u"/a.gif"},
      {u"http://host/", u"http://host", u"/"},
      {u"http://host", u"http://host", u"/"},
      {u"http:\\\\host\\a", u"http://host", u"/a"},
      {u"/a/b", u"", u"/a/b"},
      {u"a", u"a", u"/"},
  };
  for (const auto& c : cases) {
    const UrlParts parts = SplitUrl(c.url);
    EXPECT_EQ(parts.root, c.root) << ToUtf8(c.url);
    EXPECT_EQ(parts.path, c.path) << ToUtf8(c.url);
  }
}

// The thread's page location is replaced for each test and put back in TearDown, so later tests on
// this thread see it unchanged.
class ResolveUrlTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ThreadPageLocation();
    ThreadPageLocation() = {u"http://host:8080", u"http://host:8080/dir/", u"host:8080"};
  }
  void TearDown() override { ThreadPageLocation() = saved_; }

 private:
  PageLocation saved_;
};

// A relative address joins the folder location and a root-relative one the site root; absolute
// addresses only get their backslashes fixed, and "//" addresses stay as they are. The view
// overload returns the result, and the string overload rewrites it in place.
TEST_F(ResolveUrlTest, AgainstThePageLocation) {
  const struct {
    std::u16string url, expected;
  } cases[] = {
      {u"img\\a.gif", u"http://host:8080/dir/img/a.gif"},
      {u"/img/a.gif", u"http://host:8080/img/a.gif"},
      {u"http://x\\a.gif", u"http://x/a.gif"},
      {u"//cdn/a.gif", u"//cdn/a.gif"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveUrl(std::u16string_view(c.url)), c.expected) << ToUtf8(c.url);
    std::u16string inPlace = c.url;
    ResolveUrl(inPlace);
    EXPECT_EQ(inPlace, c.expected) << ToUtf8(c.url);
  }
}

// With a file location for the site, "/..." is an absolute file path, not a path on the site.
TEST_F(ResolveUrlTest, AbsoluteFilePathsAgainstAFileLocation) {
  // The scheme is matched ignoring case and backslashes in the path are turned into slashes; with
  // an http location the same path stays a path on the site.
  const struct {
    std::u16string base, url, expected;
  } cases[] = {
      {u"file:///opt/quillet/", u"/home/me/options.xml", u"/home/me/options.xml"},
      {u"FILE:///opt/quillet/", u"\\home\\me\\o.xml", u"/home/me/o.xml"},
      {u"file:///opt/quillet/", u"options.xml", u"file:///opt/quillet/options.xml"},
      {u"file:///opt/quillet/", u"file:///etc/o.xml", u"file:///etc/o.xml"},
      {u"http://host:8080", u"/home/me/options.xml", u"http://host:8080/home/me/options.xml"},
  };
  for (const auto& c : cases) {
    ThreadPageLocation() = {c.base, c.base, u""};
    EXPECT_EQ(ResolveUrl(std::u16string_view(c.url)), c.expected) << ToUtf8(c.url);
  }
}

// The folder keeps its trailing slash; the extension is everything after the last dot anywhere in
// the path, so "a.d/c" gives "d/c" and "x.tar.gz" gives "gz".
TEST(PathParts, NameFolderExtension) {
  const struct {
    std::u16string path, name, folder, extension;
  } cases[] = {
      {u"a/b/c.txt", u"c.txt", u"a/b/", u"txt"},
      {u"c", u"c", u"", u""},
      {u"a.d/c", u"c", u"a.d/", u"d/c"},  // a dot in a folder name counts
      {u"a/", u"", u"a/", u""},
      {u"x.tar.gz", u"x.tar.gz", u"", u"gz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameOfPath(c.path), c.name) << ToUtf8(c.path);
    EXPECT_EQ(FolderOfPath(c.path), c.folder) << ToUtf8(c.path);
    EXPECT_EQ(FileExtension(c.path), c.extension) << ToUtf8(c.path);
  }
}

// Each backslash is replaced on its own, so "\\\\" becomes "//".
TEST(SlashesForBackslashes, TurnsEveryBackslash) {
  std::u16string s = u"a\\b\\\\c/d";
  SlashesForBackslashes(s);
  EXPECT_EQ(s, u"a/b//c/d");
}

// Only an existing file counts: a missing file, a folder and the empty string do not; the name
// with a non-ASCII letter goes through UTF-8 both ways.
TEST(FileExists, OnlyReadableFiles) {
  const auto folder = std::filesystem::temp_directory_path() / "quillet_file_exists_test";
  std::filesystem::create_directories(folder);
  const auto file = folder / "pic \u00E9.gif";
  std::ofstream(file) << "GIF";
  EXPECT_TRUE(FileExists(text::FromUtf8(file.string())));
  EXPECT_FALSE(FileExists(text::FromUtf8((folder / "missing.gif").string())));
  EXPECT_FALSE(FileExists(text::FromUtf8(folder.string())));
  EXPECT_FALSE(FileExists(u""));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillet::html
