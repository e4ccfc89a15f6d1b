#include "platform/net/fetch.h"

#include <memory>

#include "platform/net/curl_library.h"

namespace quillet::net {
namespace {

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl calls this while a transfer runs, also while it waits for the server; a
// non-zero answer aborts the transfer.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

FetchResult Fetch(std::string_view url, long timeoutSeconds, const std::atomic<bool>* cancel) {
  FetchResult result;
  const CurlLibrary* lib = Curl();
  if (lib == nullptr) {
    result.error = "the network library (libcurl) could not be loaded";
    return result;
  }
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
  if (!curl) {
    result.error = "the network library could not start";
    return result;
  }
  const std::string target(url);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  lib->easy_setopt(curl.get(), CURLOPT_URL, target.c_str());
  lib->easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  lib->easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
  lib->easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
  lib->easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendBody);
  lib->easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result.body);
  lib->easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorBuffer);
  if (cancel != nullptr) {
    lib->easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, CheckCancel);
    lib->easy_setopt(curl.get(), CURLOPT_XFERINFODATA, static_cast<const void*>(cancel));
    lib->easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = lib->easy_perform(curl.get());
  if (code != CURLE_OK) {
    result.error = errorBuffer[0] != '\0' ? errorBuffer : lib->easy_strerror(code);
    return result;
  }
  lib->easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  if (result.status >= 400) {
    result.error = "the server answered with status " + std::to_string(result.status);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace quillet::net
