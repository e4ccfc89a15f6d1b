// A small web server of a test's own on 127.0.0.1 (a free port), for the picture preview:
//   /cat.png    a 3 x 2 PNG picture
//   /text.png   a text that is no picture
//   /hang.png   takes the request and never answers
//   anything else: 404
// It answers one request at a time on a thread of its own until it is destroyed.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillet::dialogs {

class PreviewServer {
 public:
  PreviewServer();
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  bool Running() const { return port_ > 0; }
  std::u16string Url(std::string_view path) const;

 private:
  void Serve();
  void Answer(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::vector<int> hanging_;  // connections left without an answer
  std::jthread thread_;
};

}  // namespace quillet::dialogs
