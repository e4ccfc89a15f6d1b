// `quillet serve` as a person starts it: one line with the demo page's address, the page
// served with its secret, a clean stop on SIGTERM, and a drain that a second SIGTERM cuts
// short.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "run_quillet.h"

namespace quillet {
namespace {

// A loopback connection to port (reads time out after 20 s); -1 when it cannot connect.
int Connect(int port) {
  // Builds a blocking IPv4 socket to 127.0.0.1. The receive timeout makes a stalled read return -1
  // after 20 s, so the read loops in ReadUntil and HttpGet end instead of hanging the test.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const timeval timeout{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Returns true only when a single write call takes every byte. A partial write counts as failure
// and is not continued.
bool WriteAll(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Reads from fd until what has come holds needle (true) or the connection ends.
bool ReadUntil(int fd, std::string_view needle, std::string& seen) {
  char buffer[4096];
  // seen keeps what earlier calls read, so a needle that is already in it returns true at once.
  // Bytes after the needle stay in seen for the next search.
  while (seen.find(needle) == std::string::npos) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

std::string HttpGet(int port, const std::string& target) {
  const int fd = Connect(port);
  if (fd < 0) return {};
  // "Connection: close" asks the server to close after its response, so the read loop below ends
  // at end of stream. An empty result means the connection or the write failed.
  const std::string request = "GET " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  if (!WriteAll(fd, request)) {
    close(fd);
    return {};
  }
  std::string response;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    response.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return response;
}

TEST(ServeAppTest, PrintsTheAddressServesThePageAndStopsOnSigterm) {
  const auto web =
      std::filesystem::temp_directory_path() / ("quillet_serve_web_" + std::to_string(getpid()));
  // The page holds a placeholder. The server is expected to replace it with its secret, which the
  // tests then check as 32 lowercase hex characters.
  std::filesystem::create_directories(web);
  std::ofstream(web / "index.html") << "<meta name=\"quillet-secret\" content=\"{{secret}}\">";

  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output goes to the pipe, so the parent reads the line that announces
    // the address.
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    close(pipeFd[1]);
    setenv("QUILLET_MODULE", QUILLET_MODULE_PATH, 1);
    // Port 0 lets the system pick a free port. The printed line is the only way the test learns
    // which port it got.
    execl(QUILLET_APP, QUILLET_APP, "serve", "--port", "0", "--web", web.c_str(), nullptr);
    _exit(127);
  }
  // The parent closes its write end so that the read at 232 reaches end of stream when the child
  // exits. Without this close, that loop would never finish.
  close(pipeFd[1]);
  std::string line;
  char c = 0;
  // The line is read one byte at a time, so nothing after the newline is consumed. The check at
  // 234 then sees every later byte.
  while (read(pipeFd[0], &c, 1) == 1 && c != '\n')
    line += c;
  std::smatch match;
  // regex_match must cover the whole line, so any extra text on the address line fails the test.
  ASSERT_TRUE(
      std::regex_match(line, match, std::regex(R"(Quillet serving http://127\.0\.0\.1:(\d+)/)")))
      << line;
  const int port = std::stoi(match[1]);
  const std::string page = HttpGet(port, "/");
  EXPECT_NE(page.find("200 OK"), std::string::npos) << page;
  EXPECT_TRUE(std::regex_search(page, std::regex("content=\"[0-9a-f]{32}\""))) << page;

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string rest;
  while (read(pipeFd[0], &c, 1) == 1)
    rest += c;
  // EOF here means the child closed its output at exit. Anything read after the first line means a
  // second line was printed.
  EXPECT_EQ(rest, "") << "exactly one line is printed";
  close(pipeFd[0]);
  std::filesystem::remove_all(web);
}

// An editor page's connection: the upgrade with the secret, then hello (one text frame,
// masked with a zero key as a client must mask); -1 unless the session answered ready.
int OpenEditor(int port, const std::string& secret) {
  const int fd = Connect(port);
  if (fd < 0) return -1;
  const std::string own = "127.0.0.1:" + std::to_string(port);
  const std::string upgrade = "GET /ws?secret=" + secret + " HTTP/1.1\r\nHost: " + own +
                              "\r\nOrigin: http://" + own +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                              "Sec-WebSocket-Version: 13\r\n\r\n";
  const std::string hello = R"({"type":"hello","params":{},"value":"<p>open</p>"})";
  // The first byte is 0x81, a final text frame. The second sets the mask bit and a 7-bit length,
  // so hello must stay under 126 bytes. The four bytes after it are the mask.
  std::string frame = {'\x81', static_cast<char>(0x80 | hello.size()), 0, 0, 0, 0};
  frame += hello;
  std::string seen;
  // Steps run in order and stop at the first failure: the upgrade, the 101 status in the headers,
  // the frame, then the ready reply. The reply is searched in the same seen buffer.
  if (!WriteAll(fd, upgrade) || !ReadUntil(fd, "\r\n\r\n", seen) ||
      seen.find(" 101 ") == std::string::npos || !WriteAll(fd, frame) ||
      !ReadUntil(fd, R"("type":"ready")", seen)) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(ServeAppTest, SigtermDrainsOpenEditorsAndASecondOneStopsAtOnce) {
  const auto web =
      std::filesystem::temp_directory_path() / ("quillet_drain_web_" + std::to_string(getpid()));
  std::filesystem::create_directories(web);
  std::ofstream(web / "index.html") << "<meta name=\"quillet-secret\" content=\"{{secret}}\">";

  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    close(pipeFd[1]);
    setenv("QUILLET_MODULE", QUILLET_MODULE_PATH, 1);
    // The registry lives inside web, so remove_all at the end deletes it as well.
    setenv("QUILLET_REGISTRY", (web / "registry").c_str(), 1);
    execl(QUILLET_APP, QUILLET_APP, "serve", "--port", "0", "--web", web.c_str(), nullptr);
    _exit(127);
  }
  close(pipeFd[1]);
  const auto readLine = [&pipeFd] {
    std::string line;
    char c = 0;
    while (read(pipeFd[0], &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  };
  std::smatch match;
  const std::string serving = readLine();
  ASSERT_TRUE(
      std::regex_match(serving, match, std::regex(R"(Quillet serving http://127\.0\.0\.1:(\d+)/)")))
      << serving;
  const int port = std::stoi(match[1]);
  const std::string page = HttpGet(port, "/");
  ASSERT_TRUE(std::regex_search(page, match, std::regex("content=\"([0-9a-f]{32})\""))) << page;
  const int editor = OpenEditor(port, match[1]);
  ASSERT_GE(editor, 0);

  kill(pid, SIGTERM);
  // The first SIGTERM must print a drain line that counts the one open editor. The open editor
  // must be told "moving". /readyz must report 503 while /healthz still answers 200.
  EXPECT_NE(readLine().find("Quillet draining: 1 open editor"), std::string::npos);
  std::string seen;
  EXPECT_TRUE(ReadUntil(editor, R"("type":"moving")", seen)) << seen;
  EXPECT_NE(HttpGet(port, "/readyz").find("503"), std::string::npos);
  EXPECT_NE(HttpGet(port, "/healthz").find("200 OK"), std::string::npos);

  // The page stays; the second signal does not wait for it (the drain time is 30 s).
  const auto start = std::chrono::steady_clock::now();
  // The editor is still open here. The second SIGTERM must end the process with status 0 in under
  // 10 s rather than wait out the drain.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(editor);
  close(pipeFd[0]);
  std::filesystem::remove_all(web);
}

TEST(ServeAppTest, BadOptionsAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"serve", "--port", "x"},
                                               {"serve", "--port", "70000"},
                                               {"serve", "--nope"}}) {
    // Each case must exit with status 2 and print the serve usage text on standard error.
    // args.back() in the message identifies the failing case.
    const RunResult result = RunQuillet(args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_NE(result.err.find("usage: quillet serve"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace quillet
