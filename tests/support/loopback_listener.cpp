#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillet::testing {
namespace {

// Reads a request up to the end of its headers (or until the client stops sending).
void ReadHeaders(int connection) {
  std::string request;
  char buffer[1024];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = read(connection, buffer, sizeof buffer);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

LoopbackListener::LoopbackListener(std::string answer) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so the port is 0 and the system picks a free one, which getsockname then writes back
  // into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error("cannot listen on the loopback address");
  }
  port_ = ntohs(address.sin_port);
  // The lambda owns answer, so the reference that Serve takes stays valid for the thread's whole
  // life.
  thread_ = std::thread([this, answer = std::move(answer)] { Serve(answer); });
}

LoopbackListener::~LoopbackListener() {
  // Shutting the listening socket down wakes the accept that waits.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
  const std::lock_guard lock(mutex_);
  for (const int connection : held_)
    close(connection);
}

std::string LoopbackListener::HostPort() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void LoopbackListener::Serve(const std::string& answer) {
  for (;;) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    ++accepted_;
    if (answer.empty()) {
      const std::lock_guard lock(mutex_);
      held_.push_back(connection);
      continue;
    }
    ReadHeaders(connection);
    // MSG_NOSIGNAL keeps a client that has already hung up from raising SIGPIPE in the test
    // process.
    send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(connection);
  }
}

}  // namespace quillet::testing
