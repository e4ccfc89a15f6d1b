// What the current thread may reach: files to read, folders to write into, hosts to fetch
// from. A thread without a policy (a desktop application, the converter) reaches whatever
// its user can. A session of the web server installs one, so that nothing a page says
// makes the control read, write or fetch what the server's operator did not allow.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::access {

struct AccessPolicy {
  // Files below these folders may be read (after links are resolved).
  std::vector<std::filesystem::path> readFolders;
  // Files below these folders may be written.
  std::vector<std::filesystem::path> writeFolders;
  // Hosts http, https and ftp addresses may name: "name" (any port) or "name:port", in
  // lower case.
  std::vector<std::string> hosts;
  // Whether data: addresses may be read.
  bool dataAddresses = true;
  // Whether every document the thread hands out must be free of scripts, and dialogs
  // refuse to make script links.
  bool scriptFreeValues = false;
};

// Whether the thread's policy asks for script-free documents.
bool ScriptFreeValues();

// The calling thread's policy; none means no restriction.
std::optional<AccessPolicy>& ThreadAccess();

// Installs a policy on the calling thread for a scope (the previous one comes back).
class ScopedAccess {
 public:
  explicit ScopedAccess(std::optional<AccessPolicy> policy);
  ~ScopedAccess();
  ScopedAccess(const ScopedAccess&) = delete;
  ScopedAccess& operator=(const ScopedAccess&) = delete;

 private:
  std::optional<AccessPolicy> previous_;
};

// Whether path lies inside folder once both are made absolute and links are resolved.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Whether the thread may read the file at path / write a file at path.
bool MayRead(const std::filesystem::path& path);
bool MayWrite(const std::filesystem::path& path);
// Whether the thread may reach host (and port: 0 when the address names none) with scheme
// ("http", "https", "ftp"; any case).
bool MayReachHost(std::string_view scheme, std::string_view host, int port);

}  // namespace quillet::access
