/*
 * Opens libcurl at run time, binds every entry point the table lists and runs its global
 * initialisation, all at most once per process. Curl() keeps the outcome in a function-local
 * static, so each caller gets the same table, or nullptr when the library, any symbol or the
 * initialisation is missing.
 */
#include "platform/net/curl_library.h"

#include <dlfcn.h>

namespace quillet::net {
namespace {

template <class T>
bool Bind(void* library, const char* name, T& function) {
  // dlsym gives an untyped address; it is cast to the exact pointer type of the table member, and
  // a missing symbol leaves that member null.
  function = reinterpret_cast<T>(dlsym(library, name));
  return function != nullptr;
}

const CurlLibrary* Load() {
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  // Static so the returned pointer stays valid after Load returns.
  static CurlLibrary curl{};
  // The && chain stops at the first missing symbol, and the table is then not handed out.
  const bool complete =
      Bind(library, "curl_global_init", curl.global_init) &&
      Bind(library, "curl_easy_init", curl.easy_init) &&
      Bind(library, "curl_easy_setopt", curl.easy_setopt) &&
      Bind(library, "curl_easy_perform", curl.easy_perform) &&
      Bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
      Bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
      Bind(library, "curl_easy_strerror", curl.easy_strerror) &&
      Bind(library, "curl_slist_append", curl.slist_append) &&
      Bind(library, "curl_slist_free_all", curl.slist_free_all) &&
      Bind(library, "curl_url", curl.url) && Bind(library, "curl_url_cleanup", curl.url_cleanup) &&
      Bind(library, "curl_url_set", curl.url_set) && Bind(library, "curl_url_get", curl.url_get) &&
      Bind(library, "curl_free", curl.free);
  // Global initialisation must succeed before any easy handle is made.
  if (!complete || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;  // the library stays loaded for the process
}

}  // namespace

const CurlLibrary* Curl() {
  // Initialised on the first call only, so a failed load is never retried.
  static const CurlLibrary* const curl = Load();
  return curl;
}

}  // namespace quillet::net
