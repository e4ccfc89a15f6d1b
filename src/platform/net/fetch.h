// Reading a whole resource from a URL (http, https, ftp, file) with libcurl.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace quillet::net {

struct FetchResult {
  bool ok = false;
  long status = 0;    // the HTTP status when the scheme is http(s), else 0
  std::string body;   // the bytes received
  std::string error;  // why it failed, for messages
};

// Fetches url synchronously. Fails for HTTP statuses of 400 and above. Never throws.
// When cancel is given and becomes true, the transfer ends within about a second and fails.
FetchResult Fetch(std::string_view url, long timeoutSeconds = 30,
                  const std::atomic<bool>* cancel = nullptr);

}  // namespace quillet::net
