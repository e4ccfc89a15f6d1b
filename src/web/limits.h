// Every size, count and time-out of the web front end, in one place. The server's
// configuration may set each one; these are the defaults.
#pragma once

#include <chrono>
#include <cstddef>

namespace quillet::web {

struct Limits {
  // Sessions (open editors) a server holds at once; more are refused.
  std::size_t maxSessions = 500;
  // Open connections (HTTP and WebSocket) from one client address.
  std::size_t maxConnectionsPerAddress = 64;
  // One inbound WebSocket message (larger: closed with 1009 "message too big").
  std::size_t maxMessage = 16u << 20;
  // One HTTP request body (larger: 413).
  std::size_t maxBody = 8u << 20;
  // Nesting of arrays and objects in one JSON message.
  int maxJsonDepth = 64;
  // Bytes of one fetched resource (a picture, an options or locale document).
  std::size_t maxFetchBytes = 16u << 20;
  // Pixels (width x height) of a picture, read from its header before decoding.
  std::size_t maxPicturePixels = 40'000'000;
  // One picture the person uploads from their own machine into the session.
  std::size_t maxUploadBytes = 8u << 20;
  // A fetch of a picture or a document, from the first byte asked to the last received.
  std::chrono::seconds fetchTimeout{15};
  // Fetches running at once on the server's worker pool.
  std::size_t fetchWorkers = 4;
  // How long a session whose connection dropped waits for its page to come back.
  std::chrono::seconds resumeGrace{120};
  // After a stop signal: how long the server waits for the pages it told to move to close
  // their sessions before it closes what remains.
  std::chrono::seconds drainTime{30};
};

// A whole localization document a page gives in its locale attribute (the message limit
// bounds it too).
inline constexpr std::size_t kMaxPageLocaleDocument = 256u << 10;

}  // namespace quillet::web
