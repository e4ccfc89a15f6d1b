// Splitting addresses into their parts with libcurl's URL parser (loaded on first use, as
// for transfers), so that the server and the fetches read an address the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::net {

struct UrlParts {
  std::string scheme;       // lower case: "http", "https", "ftp", "file", ...
  std::string host;         // as written (an IPv6 address in brackets); empty for file:
  unsigned short port = 0;  // the one written, else the scheme's own (0 when it has none)
  std::string path;         // still percent-encoded; "/" at least
  std::string query;        // after the "?", still encoded; empty when there is none
  bool operator==(const UrlParts&) const = default;
};

// The parts of an absolute address (a scheme and, but for file:, a host), or nullopt when
// it is not one, is malformed (blanks, control characters, a bad port) or libcurl cannot be
// loaded. Dot segments in the path are kept as written.
std::optional<UrlParts> ParseUrl(std::string_view url);

// The path and query of an HTTP request's target: origin form ("/path?query") or absolute
// form ("http://host/path?query"). nullopt for anything else ("*", "relative", bytes an
// address cannot hold).
struct RequestTarget {
  std::string path;   // still percent-encoded, dot segments as written
  std::string query;  // after the "?", still encoded; empty when there is none
  bool operator==(const RequestTarget&) const = default;
};
std::optional<RequestTarget> SplitRequestTarget(std::string_view target);

}  // namespace quillet::net
