// Runs the quillet program as a person runs it: arguments, standard input, limits and
// environment, with its registry in a file of the test's own. The including test target
// defines QUILLET_APP and QUILLET_MODULE_PATH.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/corpus.h"

namespace quillet {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string input;                   // standard input
  std::string outputPath;              // standard output goes here instead of the result
  std::optional<rlim_t> addressSpace;  // a memory limit
  std::optional<rlim_t> fileSize;      // a limit on the size of files written
  std::vector<std::pair<std::string, std::string>> env;  // variables set for the run
};

inline RunOptions Input(std::string input) {
  RunOptions options;
  options.input = std::move(input);
  return options;
}

// Runs quillet with args, its registry in a file of the test's own.
inline RunResult RunQuillet(const std::vector<std::string>& args, const RunOptions& options = {}) {
  static const std::string registry =
      (std::filesystem::temp_directory_path() / "quillet_app_test.db").string();
  const std::string stem = (std::filesystem::temp_directory_path() /
                            ("quillet_app_run_" + std::to_string(getpid()) + "_"))
                               .string();
  const std::string inPath = stem + "in", errPath = stem + "err";
  std::ofstream(inPath, std::ios::binary) << options.input;
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out =
        options.outputPath.empty() ? pipeFd[1] : open(options.outputPath.c_str(), O_WRONLY);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(pipeFd[0]);
    close(pipeFd[1]);
    if (options.addressSpace) {
      const rlimit limit{*options.addressSpace, *options.addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.fileSize) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
      const rlimit limit{*options.fileSize, *options.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    setenv("QUILLET_REGISTRY", registry.c_str(), 1);
    for (const auto& [name, value] : options.env)
      setenv(name.c_str(), value.c_str(), 1);
    setenv("QUILLET_MODULE", QUILLET_MODULE_PATH, 1);
    std::vector<char*> argv{const_cast<char*>(QUILLET_APP)};
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLET_APP, argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  RunResult result;
  std::array<char, 65536> buffer;
  for (ssize_t n; (n = read(pipeFd[0], buffer.data(), buffer.size())) > 0;) {
    result.out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = testing::ReadBytes(errPath);
  std::filesystem::remove(inPath);
  std::filesystem::remove(errPath);
  return result;
}

// A file of the test's own, removed at the end.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& content)
      : path_(std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)) {
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace quillet
