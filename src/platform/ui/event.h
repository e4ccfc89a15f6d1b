// Event: one handler slot, the way a form or control raises its events. A dialog attaches
// its handler with `cmdOK.Click = [this] { cmdOK_Click(); };`. Raising an event without a
// handler does nothing.
#pragma once

#include <functional>
#include <utility>

namespace quillet::ui {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event& operator=(Handler handler) {
    handler_ = std::move(handler);
    return *this;
  }

  explicit operator bool() const { return static_cast<bool>(handler_); }
  // The handler attached now (empty for none), so that a helper taking over the slot can
  // still run it.
  const Handler& Current() const { return handler_; }

  // Calls the handler with a copy of itself, so a handler may replace or clear the slot
  // (or let go of the object that holds it) while it runs.
  void operator()(Args... args) const {
    if (!handler_) return;
    Handler running = handler_;
    running(std::forward<Args>(args)...);
  }

 private:
  Handler handler_;
};

}  // namespace quillet::ui
