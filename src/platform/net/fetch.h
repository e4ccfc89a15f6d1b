// Reading a whole resource from a URL (http, https, ftp, file) with libcurl.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::net {

struct FetchResult {
  bool ok = false;
  long status = 0;    // the HTTP status when the scheme is http(s), else 0
  std::string body;   // the bytes received
  std::string error;  // why it failed, for messages
};

// Whether the thread's access policy lets it fetch url (always, without a policy): http,
// https and ftp addresses of the hosts it lists, files below its folders.
bool MayFetch(std::string_view url);

// Fetches url synchronously. Fails for HTTP statuses of 400 and above. Never throws.
// Under a thread's access policy an address it does not allow fails before any connection,
// also where a redirect leads.
// When cancel is given and becomes true, the transfer ends within about a second and fails.
// With maxBytes, a resource larger than that fails ("too large") as soon as its announced
// size or the bytes received pass it; no more than maxBytes are ever kept.
FetchResult Fetch(std::string_view url, long timeoutSeconds = 30,
                  const std::atomic<bool>* cancel = nullptr,
                  std::optional<std::size_t> maxBytes = std::nullopt);

}  // namespace quillet::net
