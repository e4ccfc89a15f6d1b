/*
 * Checks that Fetch gives up soon after its cancel flag is set, even with a 60-second time-out and
 * a loopback listener that never answers. A second thread raises the flag after 300 ms. The test
 * then requires a failed result, a non-empty error and an elapsed time under 5 seconds.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/net/fetch.h"

namespace quillet::net {
namespace {

// A server that takes connections and never answers: without the cancel flag the fetch
// would wait for its whole time-out.
TEST(FetchCancel, ACancelledFetchEndsSoon) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

  std::atomic<bool> cancel = false;
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const FetchResult result = Fetch(url, 60, &cancel);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_LT(took, std::chrono::seconds(5));
  close(listener);
}

}  // namespace
}  // namespace quillet::net
