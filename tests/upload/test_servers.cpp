/*
 * Starts the Python test servers as child processes and gives the tests helpers around them.
 * ServerProcess runs the interpreter on a script from the source tree, reads the port from the
 * child's first stdout line, and kills the child when it is destroyed. FtpServer writes a JSON
 * config into its TempFolder before it starts its process. PostingAcceptor hands its folder to the
 * script and reads back the numbered .request and .body files found there. In each server the
 * TempFolder is built before the process and, by reverse member order, removed only after the
 * process is killed.
 */
#include "test_servers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

// The child gets the parent's environment unchanged through posix_spawn.
extern char** environ;

namespace quillet::upload::testing {
namespace {

// Debian's own interpreter: pyftpdlib is installed for it, whatever comes first on PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Scripts are found through the QUILLET_SOURCE_DIR macro, so the tests can run from any working
// folder.
std::filesystem::path ScriptFolder() {
  return std::filesystem::path(QUILLET_SOURCE_DIR) / "tests" / "upload";
}

// Makes a JSON string literal by escaping only double quotes and backslashes; for example, the
// text a"b becomes "a\"b" with its surrounding quotes.
std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// Reads the whole file as bytes; a file that cannot be opened gives an empty string rather than an
// exception.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The name joins the process id and a random number, so test processes running in parallel, and
// several folders in one process, do not collide.
TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("quillet_upload_" + std::to_string(::getpid()) + "_" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

// Removal errors are ignored instead of being thrown from the destructor.
TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& arguments,
                             const std::filesystem::path& log) {
  // The child's stdout goes into this pipe, while its stderr is appended to the log file so that a
  // failed start can be read there.
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  const std::string scriptPath = (ScriptFolder() / script).string();
  // -u makes Python write stdout unbuffered, so the PORT line reaches the pipe as soon as it is
  // printed.
  std::vector<std::string> words{kPython, "-u", scriptPath};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    throw std::runtime_error("could not start " + std::string(kPython));
  }
  // Waits up to 20 s for the "PORT <n>" line.
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads until the first newline arrives or 20 s pass; each poll waits at most 200 ms, so the
  // deadline is checked often.
  while (output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{pipeEnds[0], POLLIN, 0};
    if (::poll(&fd, 1, 200) <= 0) continue;
    char buffer[256];
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    // read returns 0 once the child has exited, because the parent already closed its own write
    // end; the loop then stops early instead of waiting out the deadline.
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  // Only output that starts with "PORT " gives a port: "PORT 40123\n" gives 40123. Anything else
  // leaves port_ at 0.
  if (output.rfind("PORT ", 0) == 0) port_ = std::atoi(output.c_str() + 5);
  // A child that printed no port is killed and reaped before the throw, since no destructor runs
  // for a constructor that throws.
  if (port_ == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error(script + " did not start (see " + log.string() +
                             "); is python3-pyftpdlib installed (scripts/install-deps)?");
  }
}

// SIGKILL stops the server at once, and waitpid reaps it so no zombie is left.
ServerProcess::~ServerProcess() {
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

// Root must exist before the server starts, because every user's home points at it.
FtpServer::FtpServer(const std::vector<FtpUser>& users, const std::string& fault) {
  std::filesystem::create_directories(Root());
  // With one user alice the config reads {"log": "<folder>/ftp.log", "users": [{"name": "alice",
  // "password": ..., "home": "<folder>/root", "perm": "elradfmw"}]}.
  std::string config =
      "{\"log\": " + Quote((folder_.Path() / "ftp.log").string()) + ", \"users\": [";
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (i != 0) config += ", ";
    config += "{\"name\": " + Quote(users[i].name) + ", \"password\": " + Quote(users[i].password) +
              ", \"home\": " + Quote(Root().string()) + ", \"perm\": " + Quote(users[i].perm) + "}";
  }
  config += "]";
  // fault is spliced in unquoted, so it must already be JSON object text such as
  // {"no_data_connection": 1}.
  if (!fault.empty()) config += ", \"fault\": " + fault;
  config += "}";
  WriteFile(folder_.Path() / "config.json", config);
  // The process starts only after config.json is written, because that file's path is the script's
  // only argument.
  process_ = std::make_unique<ServerProcess>(
      "ftp_server.py", std::vector<std::string>{(folder_.Path() / "config.json").string()},
      folder_.Path() / "stderr.log");
}

// The server's own log followed by the interpreter's stderr, so one search covers both.
std::string FtpServer::Log() const {
  return ReadFile(folder_.Path() / "ftp.log") + ReadFile(folder_.Path() / "stderr.log");
}

// folder_ is declared before process_, so the folder exists when the script starts and is removed
// only after the process is killed.
PostingAcceptor::PostingAcceptor()
    : process_("posting_acceptor.py", {folder_.Path().string()}, folder_.Path() / "stderr.log") {}

// Counts 1.request, 2.request and so on up to the first missing file; with 1 and 2 present it
// returns 2.
int PostingAcceptor::Count() const {
  int n = 0;
  while (std::filesystem::exists(folder_.Path() / (std::to_string(n + 1) + ".request")))
    ++n;
  return n;
}

std::string PostingAcceptor::Body(int n) const {
  return ReadFile(folder_.Path() / (std::to_string(n) + ".body"));
}

// Splits the request file into lines without their newline characters.
std::vector<std::string> PostingAcceptor::Request(int n) const {
  std::istringstream in(ReadFile(folder_.Path() / (std::to_string(n) + ".request")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace quillet::upload::testing
