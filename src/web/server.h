// The web server of `quillet serve`: the demo page and the element's files from the web
// folder, /picture and /echo over HTTP, and one session per WebSocket connection. Loopback
// unless told otherwise; the page's secret and the server's own origin are checked.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "web/limits.h"
#include "web/server_config.h"
#include "web/session_core.h"

namespace quillet::web {

struct ServerOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 0;  // 0: any free port
  std::filesystem::path webRoot;
  ControlFactory factory;
  std::string secret;  // empty: a random one (128 bits, hex)
  int threads = 2;     // network threads
  // The operator's configuration; none: the defaults (no operator properties, pictures
  // only from this server and data: addresses, nothing written outside the sessions).
  std::shared_ptr<const ServerConfig> config;
  Limits limits;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  // Stops the server if it runs.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds, listens and starts the network threads; throws std::runtime_error when the
  // address cannot be bound.
  void Start();
  // Closes every connection and session (each control ends on its thread) and joins the
  // network threads.
  void Stop();
  // What a stop signal starts, for a server behind a load balancer: the server takes no new
  // sessions (/readyz answers 503; a new page is told to move), tells each open session's
  // page to move to another server with its document, waits until those pages have closed
  // their connections or the limits' drain time has passed, and then stops, closing what
  // remains. interrupted is asked every few milliseconds while it waits; true stops at once
  // (a second signal).
  void Drain(const std::function<bool()>& interrupted = {});

  unsigned short Port() const;
  // http://HOST:PORT/
  std::string Url() const;
  const std::string& Secret() const;
  // Sessions with an open connection.
  std::size_t SessionCount() const;

  // The server's inside (server.cpp).
  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A random secret of 128 bits as 32 hex digits.
std::string RandomSecret();

}  // namespace quillet::web
