/*
 * Serves fixed HTTP answers on a loopback socket for the picture preview tests. The constructor
 * binds with port 0 left in the address, so the system picks a free port; it reads that port back
 * with getsockname and starts Serve on a jthread. Serve polls the listener every 50 ms so that it
 * notices stopping_, and passes each accepted connection to Answer one at a time. Answer reads the
 * request, replies and closes, except for /hang.png. That connection is parked in hanging_ until
 * the destructor closes it after joining the thread.
 */
#include "preview_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "platform/text/text.h"

namespace quillet::dialogs {
namespace {

constexpr std::uint8_t kCatPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12,
    0x16, 0xf1, 0x4d, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x41, 0x0c, 0x70, 0x16, 0x00, 0x41, 0xd2, 0x05, 0xfb, 0x87, 0xf0, 0xb9,
    0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Loops because send may write only part of the buffer. MSG_NOSIGNAL keeps a peer that has hung up
// from raising SIGPIPE, and any error or zero return simply ends the sending.
void SendAll(int connection, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Connection: close, together with an exact Content-Length, tells the client where the body ends.
std::string Response(std::string_view status, std::string_view type, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(body);
}

}  // namespace

PreviewServer::PreviewServer() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  // port_ is set only after every earlier step has succeeded, so Running stays false on any
  // failure.
  port_ = ntohs(address.sin_port);
  thread_ = std::jthread([this] { Serve(); });
}

PreviewServer::~PreviewServer() {
  // Serve's loop checks this flag at least every 50 ms, so the join returns promptly.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  for (const int connection : hanging_)
    close(connection);
  if (listener_ >= 0) close(listener_);
}

std::u16string PreviewServer::Url(std::string_view path) const {
  return text::FromUtf8("http://127.0.0.1:" + std::to_string(port_) + std::string(path));
}

void PreviewServer::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection >= 0) Answer(connection);
  }
}

void PreviewServer::Answer(int connection) {
  std::string request;
  char buffer[1024];
  // Reads until the blank line that ends the headers, until 16384 bytes are held, after two
  // seconds without data, or when the peer closes.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    pollfd waiting{connection, POLLIN, 0};
    if (poll(&waiting, 1, 2000) <= 0) break;
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // The path is the text between the first and second spaces of the request line; for example, GET
  // /cat.png HTTP/1.1 gives /cat.png.
  const std::size_t pathStart = request.find(' ') + 1;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  if (path == "/hang.png") {
    hanging_.push_back(connection);
    return;
  }
  if (path == "/cat.png") {
    SendAll(connection,
            Response("200 OK", "image/png",
                     std::string_view(reinterpret_cast<const char*>(kCatPng), sizeof kCatPng)));
  } else if (path == "/text.png") {
    SendAll(connection, Response("200 OK", "text/plain", "this is no picture\n"));
  } else {
    SendAll(connection, Response("404 Not Found", "text/plain", "not found\n"));
  }
  close(connection);
}

}  // namespace quillet::dialogs
