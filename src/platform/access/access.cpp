/*
 * Keeps one optional access policy per thread and answers, against it, whether a file may be read
 * or written and whether a host may be reached. A thread with no policy is allowed everything.
 * ScopedAccess swaps a policy in and restores the previous one on destruction. File checks go
 * through IsInside, which resolves both paths and compares them part by part.
 */
#include "platform/access/access.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace quillet::access {
namespace {

namespace fs = std::filesystem;

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Whether a part of path is a link: after weakly_canonical only links whose target does
// not exist are left, and writing through one creates a file wherever it points.
bool HasLink(const fs::path& path) {
  fs::path prefix;
  // Each growing prefix is tested with symlink_status, which does not follow the link; a prefix
  // whose status fails counts as no link.
  for (const fs::path& part : path) {
    prefix /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(prefix, ec))) return true;
  }
  return false;
}

bool InsideAny(const fs::path& path, const std::vector<fs::path>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&path](const fs::path& folder) { return IsInside(path, folder); });
}

}  // namespace

std::optional<AccessPolicy>& ThreadAccess() {
  // Being thread_local, each thread starts with no policy, and installing one affects no other
  // thread.
  thread_local std::optional<AccessPolicy> policy;
  return policy;
}

// The previous policy is saved here and put back by the destructor, so nested scopes on one thread
// unwind in reverse order.
ScopedAccess::ScopedAccess(std::optional<AccessPolicy> policy)
    : previous_(std::exchange(ThreadAccess(), std::move(policy))) {}

ScopedAccess::~ScopedAccess() {
  ThreadAccess() = std::move(previous_);
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  if (path.empty() || folder.empty()) return false;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec || HasLink(file)) return false;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  auto fileAt = file.begin();
  // Parts are compared whole, so with folder "/srv/out" a file at "/srv/outer/x" fails on "outer",
  // while the folder itself and anything below it pass.
  for (auto rootAt = root.begin(); rootAt != root.end(); ++rootAt) {
    // A trailing separator of the folder reads as an empty last part.
    if (rootAt->empty() && std::next(rootAt) == root.end()) break;
    if (fileAt == file.end() || *fileAt != *rootAt) return false;
    ++fileAt;
  }
  return true;
}

bool MayRead(const fs::path& path) {
  const auto& policy = ThreadAccess();
  return !policy || InsideAny(path, policy->readFolders);
}

bool MayWrite(const fs::path& path) {
  const auto& policy = ThreadAccess();
  return !policy || InsideAny(path, policy->writeFolders);
}

bool ScriptFreeValues() {
  const auto& policy = ThreadAccess();
  return policy && policy->scriptFreeValues;
}

bool MayReachHost(std::string_view scheme, std::string_view host, int port) {
  const auto& policy = ThreadAccess();
  if (!policy) return true;
  const std::string lowerScheme = AsciiLower(scheme);
  // Any other scheme is refused even when the host is listed.
  if (lowerScheme != "http" && lowerScheme != "https" && lowerScheme != "ftp") return false;
  const std::string name = AsciiLower(host);
  if (name.empty()) return false;
  // Only the host is lowered; listed entries must already be lower case. "Host.Lan" with port 8080
  // matches "host.lan" or "host.lan:8080"; with port 0 only "host.lan".
  const std::string withPort = port > 0 ? name + ":" + std::to_string(port) : name;
  return std::any_of(policy->hosts.begin(), policy->hosts.end(), [&](const std::string& allowed) {
    return allowed == name || (port > 0 && allowed == withPort);
  });
}

}  // namespace quillet::access
