// The web browser control as a seam: the control holds the events a dialog handles and
// forwards Navigate and Stop to an engine. Without an engine a navigation only records
// the address and nothing completes. An engine (real or a test's stand-in) raises the
// events by calling the control's event members, in the order a browser does.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/event.h"
#include "platform/ui/widget.h"

namespace quillet::ui {

class WebBrowser;

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  // Starts loading url; may raise the browser's events now or later (posted or on timers).
  // Throws std::runtime_error when the navigation cannot start.
  virtual void Navigate(WebBrowser& browser, std::u16string_view url) = 0;
  virtual void Stop(WebBrowser& browser) = 0;
};

class WebBrowser : public Control {
 public:
  explicit WebBrowser(std::u16string name) : Control(std::move(name), Has::Nothing) {}

  void SetEngine(std::unique_ptr<BrowserEngine> engine) { engine_ = std::move(engine); }
  BrowserEngine* Engine() const { return engine_.get(); }

  // The browser shows no dialogs of its own when silent.
  bool Silent() const { return silent_; }
  void SetSilent(bool silent) { silent_ = silent; }

  // The address of the last navigation.
  const std::u16string& LocationURL() const { return location_; }
  void Navigate(std::u16string_view url);
  void Stop();

  // Events, named as the dialogs' handlers (WebBrowser1_BeforeNavigate2 ...). A handler of
  // BeforeNavigate2 or NavigateError may set cancel.
  Event<const std::u16string&, bool&> BeforeNavigate2;
  Event<const std::u16string&> NavigateComplete2;
  Event<const std::u16string&> DocumentComplete;
  Event<> DownloadComplete;
  Event<const std::u16string&, int, bool&> NavigateError;  // url, status code, cancel
  Event<int, int> ProgressChange;                          // progress, maximum

 protected:
  void FormUnloading() override { Stop(); }

 private:
  std::unique_ptr<BrowserEngine> engine_;
  std::u16string location_;
  bool silent_ = false;
};

}  // namespace quillet::ui
