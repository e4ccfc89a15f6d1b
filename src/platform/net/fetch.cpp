/*
 * Fetches a whole resource into memory through the loaded libcurl table. Without an access policy
 * Fetch makes one request and lets libcurl follow redirects itself. Under a policy it switches
 * following off, has FetchOne report each redirect target, checks that target with MayFetch and
 * only then asks for it. FetchOne shares a Received record with AppendBody to cap the body, and
 * the caller's cancel flag with CheckCancel.
 */
#include "platform/net/fetch.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/access/access.h"
#include "platform/net/curl_library.h"
#include "platform/net/url.h"

namespace quillet::net {
namespace {

// body refers to the result's own body; tooLarge tells a refusal by size apart from other write
// errors.
struct Received {
  std::string& body;
  std::optional<std::size_t> maxBytes;
  bool tooLarge = false;
};

// A short count answered to libcurl ends the transfer with a write error.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
  Received& received = *static_cast<Received*>(user);
  const std::size_t bytes = size * count;
  // Written as a subtraction so it cannot overflow; body.size() never passes maxBytes because
  // every earlier chunk fitted. Example: maxBytes 100, body 90, chunk 16: 16 > 10, so it is
  // refused.
  if (received.maxBytes && bytes > *received.maxBytes - received.body.size()) {
    received.tooLarge = true;
    return 0;
  }
  received.body.append(data, bytes);
  return bytes;
}

std::string TooLarge(std::size_t maxBytes) {
  return "too large: more than " + std::to_string(maxBytes) + " bytes";
}

// libcurl calls this while a transfer runs, also while it waits for the server; a
// non-zero answer aborts the transfer.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // user is the flag pointer set with CURLOPT_XFERINFODATA.
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

bool MayFetch(std::string_view url) {
  // An address that cannot be parsed is refused under a policy.
  if (!access::ThreadAccess()) return true;
  const auto parts = ParseUrl(url);
  if (!parts) return false;
  if (parts->scheme == "file") {
    // Escapes in a file's path are not read here: such a path is refused.
    return parts->path.find('%') == std::string::npos && access::MayRead(parts->path);
  }
  return access::MayReachHost(parts->scheme, parts->host, parts->port);
}

namespace {

// One request; redirect (when given) receives where a redirect answer points, which is
// then not followed.
FetchResult FetchOne(std::string_view url, long timeoutSeconds, const std::atomic<bool>* cancel,
                     std::optional<std::size_t> maxBytes, std::string* redirect) {
  FetchResult result;
  const CurlLibrary* lib = Curl();
  if (lib == nullptr) {
    result.error = "the network library (libcurl) could not be loaded";
    return result;
  }
  // The handle is cleaned up on every return path.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
  if (!curl) {
    result.error = "the network library could not start";
    return result;
  }
  const std::string target(url);
  // errorBuffer must stay alive until easy_perform returns, which it does here.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(curl.get(), CURLOPT_URL, target.c_str());
  // Following is switched off whenever the caller wants redirects reported.
  lib->easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, redirect == nullptr ? 1L : 0L);
  lib->easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
  lib->easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
  // Signals are not used for time-outs, which keeps the call usable off the main thread.
  lib->easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBody);
  Received received{result.body, maxBytes};
  lib->easy_setopt(curl.get(), CURLOPT_WRITEDATA, &received);
  if (maxBytes) {
    // A server that announces the size is refused before anything arrives.
    lib->easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::size_t>(*maxBytes, INT64_MAX)));
  }
  lib->easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorBuffer);
  if (cancel != nullptr) {
    lib->easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, CheckCancel);
    lib->easy_setopt(curl.get(), CURLOPT_XFERINFODATA, static_cast<const void*>(cancel));
    // Without this libcurl never calls the progress function.
    lib->easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = lib->easy_perform(curl.get());
  // Either AppendBody refused a chunk or the announced size was too big; the partial body is
  // dropped.
  if (code != CURLE_OK && (received.tooLarge || code == CURLE_FILESIZE_EXCEEDED)) {
    result.error = TooLarge(maxBytes.value_or(0));
    result.body.clear();
    return result;
  }
  if (code != CURLE_OK) {
    result.error = errorBuffer[0] != '\0' ? errorBuffer : lib->easy_strerror(code);
    return result;
  }
  // The status is read before the redirect check, so a reported redirect keeps its 3xx status.
  lib->easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  if (redirect != nullptr) {
    const char* next = nullptr;
    lib->easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &next);
    // Returned without ok; Fetch requests the new address next.
    if (next != nullptr) {
      *redirect = next;
      return result;
    }
  }
  // The body of a failing status is kept.
  if (result.status >= 400) {
    result.error = "the server answered with status " + std::to_string(result.status);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

FetchResult Fetch(std::string_view url, long timeoutSeconds, const std::atomic<bool>* cancel,
                  std::optional<std::size_t> maxBytes) {
  if (!access::ThreadAccess()) return FetchOne(url, timeoutSeconds, cancel, maxBytes, nullptr);
  // Under a policy every hop is checked before it is asked for.
  constexpr int kMaxRedirects = 10;
  std::string address(url);
  // Up to eleven requests: the first address and ten redirects. Each redirect is checked before it
  // is asked for.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (!MayFetch(address)) {
      FetchResult refused;
      refused.error = "fetching " + address + " is not allowed here";
      return refused;
    }
    std::string redirect;
    FetchResult result = FetchOne(address, timeoutSeconds, cancel, maxBytes, &redirect);
    // No redirect means a final answer or a failure, returned as it is.
    if (redirect.empty()) return result;
    address = std::move(redirect);
  }
  FetchResult tooMany;
  tooMany.error = "too many redirects";
  return tooMany;
}

}  // namespace quillet::net
