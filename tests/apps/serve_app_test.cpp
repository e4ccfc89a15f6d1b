// `quillet serve` as a person starts it: one line with the demo page's address, the page
// served with its secret, and a clean stop on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "run_quillet.h"

namespace quillet {
namespace {

std::string HttpGet(int port, const std::string& target) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return {};
  }
  const std::string request = "GET " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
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
    execl(QUILLET_APP, QUILLET_APP, "serve", "--port", "0", "--web", web.c_str(), nullptr);
    _exit(127);
  }
  close(pipeFd[1]);
  std::string line;
  char c = 0;
  while (read(pipeFd[0], &c, 1) == 1 && c != '\n')
    line += c;
  std::smatch match;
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
  EXPECT_EQ(rest, "") << "exactly one line is printed";
  close(pipeFd[0]);
  std::filesystem::remove_all(web);
}

TEST(ServeAppTest, BadOptionsAreUsageErrors) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"serve", "--port", "x"},
                                               {"serve", "--port", "70000"},
                                               {"serve", "--nope"}}) {
    const RunResult result = RunQuillet(args);
    EXPECT_EQ(result.status, 2) << args.back();
    EXPECT_NE(result.err.find("usage: quillet serve"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace quillet
