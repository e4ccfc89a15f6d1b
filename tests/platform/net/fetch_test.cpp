/*
 * Exercises Fetch on file addresses, on failures and on the size cap passed as its fourth
 * argument, which a body may reach but not exceed. Failures come back as a FetchResult with ok
 * false and a non-empty error. OneAnswer is a single-use loopback HTTP server whose thread accepts
 * one connection, reads the request headers, sends fixed bytes and closes. This lets the cap test
 * serve responses with an exact, missing or false Content-Length.
 */
#include "platform/net/fetch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace quillet::net {
namespace {

TEST(Fetch, ReadsAFileUrl) {
  const auto path = std::filesystem::temp_directory_path() / "quillet_fetch_test.xml";
  std::ofstream(path, std::ios::binary) << "<o a='1'/>";
  const FetchResult result = Fetch("file://" + path.string());
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, "<o a='1'/>");
  std::filesystem::remove(path);
}

TEST(Fetch, FailuresAreReportedNotThrown) {
  const FetchResult missing = Fetch("file:///no/such/quillet/file.xml");
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.error.empty());
  // Port 1 on this machine's loopback: nothing listens, the connection is refused at once.
  const FetchResult refused = Fetch("http://127.0.0.1:1/options.xml", 5);
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.error.empty());
}

// A loopback server that answers one request with the given bytes and closes.
class OneAnswer {
 public:
  explicit OneAnswer(std::string answer) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    // Port 0 asked bind for any free port; getsockname reports the one chosen, which goes into the
    // URL.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    server_ = std::jthread([this, answer = std::move(answer)] {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string request;
      char buffer[1024];
      // Reads until the blank line that ends the headers, or until the client closes or the read
      // fails.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = read(connection, buffer, sizeof buffer);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      // The client may hang up early (a refused size): later writes then fail quietly.
      send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(connection);
    });
  }
  ~OneAnswer() {
    // Shutting the listener down makes a still-waiting accept return an error, so the thread ends
    // even if no client came. Resetting server_ then joins the thread, and only after that is the
    // descriptor closed, so the thread never uses a closed one.
    shutdown(listener_, SHUT_RDWR);
    server_ = {};
    close(listener_);
  }
  const std::string& Url() const { return url_; }

 private:
  int listener_ = -1;
  std::string url_;
  std::jthread server_;
};

TEST(Fetch, BodiesOverTheCapFailAsTooLarge) {
  const std::string kilobyte(1024, 'x');
  const auto file = std::filesystem::temp_directory_path() / "quillet_fetch_cap_test.bin";
  std::ofstream(file, std::ios::binary) << kilobyte;
  struct Case {
    const char* what;
    std::string url;  // empty: the loopback server's
    std::string answer;
    std::optional<std::size_t> cap;
    bool ok;
  };
  // Announced: the header gives the full 1024 bytes, so a smaller cap can be refused from the
  // header alone.
  const std::string announced = "HTTP/1.1 200 OK\r\nContent-Length: 1024\r\n\r\n" + kilobyte;
  // No length given: only the bytes as they arrive can tell.
  const std::string unannounced = "HTTP/1.0 200 OK\r\n\r\n" + kilobyte;
  // The header promises 10 bytes but 1024 follow.
  const std::string lying = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n" + kilobyte;
  // A cap equal to the body size passes, one byte less fails, and no cap means no limit. An empty
  // url means the case's answer is served by a fresh OneAnswer.
  const Case kCases[] = {
      {"file under the cap", "file://" + file.string(), {}, 2048, true},
      {"file at the cap", "file://" + file.string(), {}, 1024, true},
      {"file over the cap", "file://" + file.string(), {}, 1023, false},
      {"file without a cap", "file://" + file.string(), {}, std::nullopt, true},
      {"announced, at the cap", {}, announced, 1024, true},
      {"announced, over the cap", {}, announced, 100, false},
      {"unannounced, at the cap", {}, unannounced, 1024, true},
      {"unannounced, over the cap", {}, unannounced, 1000, false},
      {"a short length, then more", {}, lying, 100, true},  // only the announced 10 are read
  };
  for (const Case& c : kCases) {
    // Only network cases start a server. It is destroyed at the end of each iteration, which joins
    // its thread before the next case.
    std::optional<OneAnswer> server;
    std::string url = c.url;
    if (url.empty()) {
      server.emplace(c.answer);
      url = server->Url();
    }
    const FetchResult result = Fetch(url, 10, nullptr, c.cap);
    EXPECT_EQ(result.ok, c.ok) << c.what << ": " << result.error;
    if (c.ok) {
      // Without a cap, the bound checked is the kilobyte itself.
      EXPECT_LE(result.body.size(), c.cap.value_or(kilobyte.size())) << c.what;
    } else {
      EXPECT_NE(result.error.find("too large"), std::string::npos)
          << c.what << ": " << result.error;
      // A body over the cap is dropped entirely, not cut to the cap.
      EXPECT_TRUE(result.body.empty()) << c.what;
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace quillet::net
