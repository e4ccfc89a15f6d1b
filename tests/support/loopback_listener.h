// A TCP listener on this machine's loopback address for tests that must know whether
// anyone connected: it counts every connection it accepts, and either answers each request
// with fixed bytes or holds the connection open without a word (a stalled server).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet::testing {

class LoopbackListener {
 public:
  // answer: the bytes sent back after each request's headers; empty: never answer.
  explicit LoopbackListener(std::string answer = {});
  // Stops accepting and closes every connection it holds.
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1:PORT"
  std::string HostPort() const;
  // Connections accepted so far.
  int Accepted() const { return accepted_.load(); }

 private:
  void Serve(const std::string& answer);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_ = 0;
  std::mutex mutex_;
  std::vector<int> held_;  // guarded by mutex_: connections left open
  std::thread thread_;
};

}  // namespace quillet::testing
