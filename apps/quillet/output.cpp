#include "apps/quillet/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillet::app {
namespace {

namespace fs = std::filesystem;

std::string Failure(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// Writes all of bytes to fd; 0, or the error of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kChunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Closes fd; 0, or the error of the close.
int Close(int fd) {
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Writes bytes to fd and closes it; nullopt, or what failed.
std::optional<std::string> WriteAndClose(int fd, std::string_view bytes, bool sync) {
  if (const int error = WriteAll(fd, bytes); error != 0) {
    ::close(fd);
    return Failure("write", error);
  }
  if (sync && ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return Failure("flush to disk", error);
  }
  if (const int error = Close(fd); error != 0) return Failure("close", error);
  return std::nullopt;
}

// A temporary file that is removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  void Kept() { path_.clear(); }

 private:
  std::string path_;
};

// The permissions a file created now would get.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> WriteOutputFile(const fs::path& path, std::string_view bytes) {
  fs::path target = path;
  std::error_code ec;
  // A link is written through, as before: its target is what is replaced.
  if (fs::is_symlink(target, ec)) {
    if (fs::path resolved = fs::canonical(target, ec); !ec) target = std::move(resolved);
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return Failure("open", errno);
    return WriteAndClose(fd, bytes, false);
  }

  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string pattern = (folder / name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Failure("cannot create a temporary file in " + folder.string(), errno);
  TemporaryFile temporary(std::move(pattern));
  // The new file gets the old one's permissions, or those of a file created now.
  static_cast<void>(::fchmod(fd, exists ? existing.st_mode & 07777 : NewFileMode()));
  if (auto failure = WriteAndClose(fd, bytes, true)) return failure;
  if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return Failure("rename", errno);
  temporary.Kept();
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(std::string_view bytes) {
  std::fflush(stdout);
  return WriteAndClose(STDOUT_FILENO, bytes, false);
}

}  // namespace quillet::app
