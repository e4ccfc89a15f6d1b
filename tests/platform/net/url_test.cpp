/*
 * Checks the two address parsers. ParseUrl splits an absolute address into scheme, host, port,
 * path and query. SplitRequestTarget splits an HTTP request target into path and query. Both
 * return nullopt for anything they refuse and leave dot segments and percent escapes undecoded.
 */
#include "platform/net/url.h"

#include <gtest/gtest.h>

namespace quillet::net {
namespace {

TEST(Url, AddressesSplitIntoTheirParts) {
  struct Case {
    const char* url;
    std::optional<UrlParts> parts;
  };
  // The scheme is lowercased but the host keeps its case. Missing ports become 80, 443 or 21 by
  // scheme, and 0 for file. A missing path becomes /, fragments and user information are dropped,
  // and IPv6 hosts keep their brackets.
  const Case kCases[] = {
      {"http://example.com/a/b.png?x=1&y=2",
       UrlParts{"http", "example.com", 80, "/a/b.png", "x=1&y=2"}},
      {"https://example.com", UrlParts{"https", "example.com", 443, "/", ""}},
      {"HTTP://Example.com:8080/p#part", UrlParts{"http", "Example.com", 8080, "/p", ""}},
      {"http://[::1]:9/x?", UrlParts{"http", "[::1]", 9, "/x", ""}},
      {"http://user:pw@host/f", UrlParts{"http", "host", 80, "/f", ""}},
      {"ftp://host/dir/file.gif", UrlParts{"ftp", "host", 21, "/dir/file.gif", ""}},
      {"file:///tmp/picture.png", UrlParts{"file", "", 0, "/tmp/picture.png", ""}},
      // Dot segments and encoded bytes stay as written: the caller judges them.
      {"http://h/a/../../etc/passwd", UrlParts{"http", "h", 80, "/a/../../etc/passwd", ""}},
      {"http://h/%2e%2e/x%00", UrlParts{"http", "h", 80, "/%2e%2e/x%00", ""}},
      {"http://h:99999/", std::nullopt},
      {"http://h/a b", std::nullopt},
      {"http://h/a\x01", std::nullopt},
      {"/relative/path", std::nullopt},
      {"relative.png", std::nullopt},
      {"data:image/png;base64,AAAA", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(ParseUrl(c.url), c.parts) << c.url;
  // The explicit length 12 keeps the embedded NUL inside the view, where a plain C string would
  // end at it; the NUL must be refused like other control bytes.
  EXPECT_EQ(ParseUrl(std::string_view("http://h/a\0b", 12)), std::nullopt);
}

TEST(Url, RequestTargetsSplitIntoPathAndQuery) {
  struct Case {
    const char* target;
    std::optional<RequestTarget> split;
  };
  // Only the first ? splits, and a leading // stays part of the path. An absolute http address is
  // cut down to its path and query. An asterisk or an empty, relative, ftp or space-holding target
  // is refused.
  const Case kCases[] = {
      {"/", RequestTarget{"/", ""}},
      {"/ws?secret=abc", RequestTarget{"/ws", "secret=abc"}},
      {"/picture?s=id&n=3", RequestTarget{"/picture", "s=id&n=3"}},
      {"/a?b?c", RequestTarget{"/a", "b?c"}},
      {"/echo?", RequestTarget{"/echo", ""}},
      {"//other.example/x", RequestTarget{"//other.example/x", ""}},
      {"/a/../b?q", RequestTarget{"/a/../b", "q"}},
      {"/%2e%2e/x?%41", RequestTarget{"/%2e%2e/x", "%41"}},
      {"/x#fragment", RequestTarget{"/x", ""}},
      {"http://127.0.0.1:8080/icons/Bold.svg?v=1", RequestTarget{"/icons/Bold.svg", "v=1"}},
      {"*", std::nullopt},
      {"", std::nullopt},
      {"relative?x", std::nullopt},
      {"ftp://host/x", std::nullopt},
      {"/a b", std::nullopt},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(SplitRequestTarget(c.target), c.split) << c.target;
}

}  // namespace
}  // namespace quillet::net
