// The browser engine behind the picture dialog's preview. It fetches the address (http,
// https, file, ftp) on a worker thread and decodes it as a picture. Navigate waits for
// the answer while the user-interface loop keeps running (timers, posted work), so a
// timer can stop a navigation that takes too long; the completion events follow through
// the loop after Navigate returns, and a newer navigation drops those of older ones.
// An address that cannot be fetched or decoded completes on an error page, whose
// address differs from the one navigated to.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/picture.h"
#include "platform/ui/web_browser.h"

namespace quillet::dialogs {

// The address a failed navigation completes on.
inline constexpr std::u16string_view kPreviewErrorPage = u"about:neterror";

class PictureBrowserEngine : public ui::BrowserEngine {
 public:
  PictureBrowserEngine() = default;
  ~PictureBrowserEngine() override;
  PictureBrowserEngine(const PictureBrowserEngine&) = delete;
  PictureBrowserEngine& operator=(const PictureBrowserEngine&) = delete;

  void Navigate(ui::WebBrowser& browser, std::u16string_view url) override;
  void Stop(ui::WebBrowser& browser) override;

  // The picture the last completed navigation showed (its natural size); nothing for an
  // empty page or a failure.
  const std::optional<ui::Picture>& Shown() const { return shown_; }

 private:
  struct Fetching;
  // Raises the completion events of navigation number generation, unless a newer one
  // began since.
  void Complete(ui::WebBrowser& browser, std::u16string url, std::uint64_t generation,
                std::shared_ptr<Fetching> fetching);

  std::uint64_t generation_ = 0;
  std::shared_ptr<Fetching> current_;
  std::vector<std::jthread> workers_;
  std::optional<ui::Picture> shown_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The size of a picture held in memory (PNG, JPEG, GIF, BMP), decoded whole; nothing when
// the bytes are no such picture.
std::optional<ui::Picture> DecodePicture(std::string_view bytes, std::u16string url);

}  // namespace quillet::dialogs
