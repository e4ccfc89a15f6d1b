// What the session and server tests share: the control's module registered in a private
// registry, a control factory, a transport that records what the page would receive, and
// the page's model of the state it was sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "web/json.h"
#include "web/session_core.h"
#include "web/transport.h"
#include "web/view_patch.h"

namespace quillet::web::testing {

// Registers the module once per process (the registry lives in a temporary folder).
void RegisterModule();
// Creates a control acting as a page at url.
HostedControl MakeControl(const std::u16string& url);

// What the page holds after the states so far.
struct PageModel {
  ViewTree view;
  json::Value toolbar;
  json::Value menu;
  json::Value forms;
  json::Value dialog;
  json::Value selection;
  json::Value status;

  void Apply(const json::Value& state);
  // The id of the first text node whose text contains what (0 when none).
  NodeId TextNode(std::u16string_view what) const;
  // The text of the whole view, in document order.
  std::u16string Text() const;
  // The open form of that name (null when none).
  json::Value Form(std::string_view name) const;
};

// Parses a view node as the page would.
ViewNode NodeFromJson(const json::Value& value);

class Recorder : public Transport {
 public:
  void Send(std::string message) override;

  // Waits for the next message that matches (states on the way are applied to page);
  // fails the test and answers null after the timeout.
  json::Value Next(const std::function<bool(const json::Value&)>& matches,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
  json::Value NextOfType(std::string_view type) {
    return Next([type](const json::Value& m) { return m["type"] == json::Value(type); });
  }
  // Waits until a state leaves the page model matching.
  void Until(const std::function<bool(const PageModel&)>& holds,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Every message received so far, as sent.
  std::vector<std::string> Received();

  PageModel page;

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
  std::size_t next_ = 0;
};

json::Value Message(std::initializer_list<std::pair<std::string, json::Value>> members);

}  // namespace quillet::web::testing
