/*
 * Navigate records the address before forwarding it, so LocationURL updates even with no engine
 * set.
 */
#include "platform/ui/web_browser.h"

namespace quillet::ui {

void WebBrowser::Navigate(std::u16string_view url) {
  location_ = std::u16string(url);
  if (engine_) engine_->Navigate(*this, url);
}

void WebBrowser::Stop() {
  if (engine_) engine_->Stop(*this);
}

}  // namespace quillet::ui
