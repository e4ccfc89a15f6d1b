#include "platform/net/url.h"

#include <memory>

#include "platform/net/curl_library.h"

namespace quillet::net {
namespace {

// One part of a parsed address; nullopt when the address has none.
std::optional<std::string> Part(const CurlLibrary& lib, const CURLU* url, CURLUPart part,
                                unsigned flags = 0) {
  char* text = nullptr;
  if (lib.url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  lib.free(text);
  return value;
}

// The parser holds what it read; the parts are read from it afterwards.
struct ParsedUrl {
  const CurlLibrary& lib;
  std::unique_ptr<CURLU, void (*)(CURLU*)> handle;

  std::optional<std::string> Get(CURLUPart part, unsigned flags = 0) const {
    return Part(lib, handle.get(), part, flags);
  }
};

std::optional<ParsedUrl> Parse(std::string_view url) {
  // An address with a NUL cannot be handed over as C text, and is none anyway.
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  const CurlLibrary* lib = Curl();
  if (lib == nullptr) return std::nullopt;
  ParsedUrl parsed{*lib, {lib->url(), lib->url_cleanup}};
  if (!parsed.handle) return std::nullopt;
  // Any scheme is read (the caller decides what it fetches); dot segments stay, so that a
  // caller that refuses them sees them.
  const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;
  if (lib->url_set(parsed.handle.get(), CURLUPART_URL, std::string(url).c_str(), flags) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view url) {
  const auto parsed = Parse(url);
  if (!parsed) return std::nullopt;
  UrlParts parts;
  parts.scheme = parsed->Get(CURLUPART_SCHEME).value_or("");
  parts.host = parsed->Get(CURLUPART_HOST).value_or("");
  if (const auto port = parsed->Get(CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
    // libcurl has checked it: digits, at most 65535.
    parts.port = static_cast<unsigned short>(std::stoul(*port));
  }
  parts.path = parsed->Get(CURLUPART_PATH).value_or("/");
  parts.query = parsed->Get(CURLUPART_QUERY).value_or("");
  if (parts.scheme.empty() || (parts.host.empty() && parts.scheme != "file")) return std::nullopt;
  return parts;
}

std::optional<RequestTarget> SplitRequestTarget(std::string_view target) {
  std::optional<UrlParts> parts;
  if (target.starts_with('/')) {
    // Origin form: read under a placeholder origin, which is not part of the answer.
    std::string absolute = "http://origin";
    absolute += target;
    parts = ParseUrl(absolute);
  } else if (target.starts_with("http://") || target.starts_with("https://")) {
    parts = ParseUrl(target);
  }
  if (!parts) return std::nullopt;
  return RequestTarget{std::move(parts->path), std::move(parts->query)};
}

}  // namespace quillet::net
