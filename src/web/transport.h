// Where a session's messages to the page go: the page's connection, or a test's record.
#pragma once

#include <string>

namespace quillet::web {

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one JSON text to the page. Called on the session's thread; an implementation
  // hands it to its own thread as needed.
  virtual void Send(std::string message) = 0;
  // Another connection took the session over: this one closes. Any thread.
  virtual void Close() {}
};

}  // namespace quillet::web
