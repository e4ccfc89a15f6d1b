/*
 * Checks the text helpers the web server uses: mapping request targets to paths under the web
 * folder, percent-decoding and query parsing, putting the secret into pages, HTML escaping,
 * picture sniffing, base64 and content types by extension. Each helper is a pure function tested
 * on sample inputs.
 */
#include "web/http_text.h"

#include <gtest/gtest.h>

namespace quillet::web {
namespace {

// Query, fragment and an absolute-form scheme and host are stripped, and repeated slashes
// collapse, with a trailing '/' meaning index.html. Any '..' or '.' segment, plain or
// percent-encoded, backslashes, NUL, drive letters, spaces, relative targets and '*' are refused.
TEST(HttpTextTest, RequestPathsNeverLeaveTheWebFolder) {
  struct Case {
    const char* target;
    std::optional<std::string> path;
  };
  const Case kCases[] = {
      {"/", "index.html"},
      {"/?secret=x", "index.html"},
      {"/quillet-editor.js", "quillet-editor.js"},
      {"/icons/Bold.svg", "icons/Bold.svg"},
      {"/icons/", "icons/index.html"},
      {"//icons//Bold.svg", "icons/Bold.svg"},
      {"/../etc/passwd", std::nullopt},
      {"/icons/../../x", std::nullopt},
      {"/%2e%2e/etc/passwd", std::nullopt},
      {"/icons/%2E%2E/%2E%2E/x", std::nullopt},
      {"/a\\..\\b", std::nullopt},
      {"/a%00.js", std::nullopt},
      {"/./x", std::nullopt},
      {"/c:/windows", std::nullopt},
      {"relative", std::nullopt},
      {"/icons/Bold.svg#top", "icons/Bold.svg"},
      {"http://127.0.0.1:8080/icons/Bold.svg?v=1", "icons/Bold.svg"},
      {"http://127.0.0.1:8080/../x", std::nullopt},
      {"/a b.js", std::nullopt},
      {"*", std::nullopt},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(SafeRelativePath(c.target), c.path) << c.target;
}

TEST(HttpTextTest, FormsAndQueriesDecode) {
  // Bad or cut-short escapes such as %zz and %4 stay as written, and '+' becomes a space only when
  // the second argument is true.
  EXPECT_EQ(PercentDecode("a%20b+c%zz%4", true), "a b c%zz%4");
  EXPECT_EQ(PercentDecode("a+b", false), "a+b");
  // Fields keep their order; a name without '=' gets an empty value, giving four fields here.
  const auto fields = ParseQuery("html=%3Cp%3Ehi+there%3C%2Fp%3E&empty=&flag&x=1");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"html", "<p>hi there</p>"}));
  EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"flag", ""}));
  EXPECT_EQ(QueryField("s=abc&n=2", "n"), "2");
  EXPECT_EQ(QueryField("s=abc&n=2", "x"), std::nullopt);
}

TEST(HttpTextTest, PagesGetTheSecretAndTextIsEscaped) {
  // Every {{secret}} placeholder is replaced, not just the first.
  EXPECT_EQ(WithSecret("<meta content=\"{{secret}}\">{{secret}}", "s3"), "<meta content=\"s3\">s3");
  EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  // The type comes from the leading signature bytes; text such as SVG gets an empty type.
  EXPECT_EQ(PictureTypeOf("\x89PNG\r\n\x1a\nrest"), "image/png");
  EXPECT_EQ(PictureTypeOf("GIF89a"), "image/gif");
  EXPECT_EQ(PictureTypeOf("<svg"), "");
  EXPECT_EQ(DecodeBase64("aGk="), "hi");
  EXPECT_EQ(DecodeBase64("a*b"), std::nullopt);
  EXPECT_EQ(ContentTypeOf("x.SVG"), "image/svg+xml");
}

}  // namespace
}  // namespace quillet::web
