/*
 * Navigation is a hand-off between the user-interface thread and one worker per fetch. Navigate
 * cancels the previous Fetching, bumps generation_, starts a worker and polls its Fetching until
 * it finishes, then posts Complete. Complete copies the result under the mutex into shown_ and
 * raises the browser events, rechecking generation_ after each, so a Navigate or Stop run from a
 * handler ends the older sequence. Only the engine owns alive_, so the weak copies in the wait
 * loop and in posted work can tell when the engine is gone.
 */
#include "dialogs/picture_browser.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "platform/access/access.h"
#include "platform/net/fetch.h"
#include "platform/text/text.h"
#include "platform/ui/event_loop.h"

namespace quillet::dialogs {
namespace {

// How often Navigate looks at the worker while it waits, in milliseconds.
constexpr int kPollMillis = 10;

// Only the scheme prefix is checked, so an address such as about:blank or a bare path is never
// fetched.
bool IsFetchable(std::u16string_view url) {
  for (std::u16string_view scheme : {u"http:", u"https:", u"file:", u"ftp:"}) {
    if (text::StartsWith(url, scheme, text::Compare::Text)) return true;
  }
  return false;
}

}  // namespace

// A decode failure yields nothing, which Complete treats as not found for a non-empty address.
std::optional<ui::Picture> DecodePicture(std::string_view bytes, std::u16string url) {
  auto picture = ui::DecodePicture(bytes);
  if (!picture) return std::nullopt;
  picture->path = std::move(url);
  return picture;
}

// One navigation's fetch, shared by the waiting user-interface thread and its worker.
struct PictureBrowserEngine::Fetching {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::atomic<bool> cancel = false;
  std::optional<ui::Picture> picture;
  long bytes = 0;
};

// Only the current fetch needs cancelling here, because the Navigate or Stop that replaced an
// older fetch already cancelled it.
PictureBrowserEngine::~PictureBrowserEngine() {
  if (current_) current_->cancel = true;
  workers_.clear();  // joins: each worker ends soon after its cancel
}

void PictureBrowserEngine::Navigate(ui::WebBrowser& browser, std::u16string_view url) {
  // Cancelling first lets the old worker's fetch stop, and the newer generation makes its posted
  // completion do nothing.
  if (current_) current_->cancel = true;
  current_.reset();
  shown_.reset();
  // The generation is taken before BeforeNavigate2 because that handler may navigate or stop
  // itself; if it did, generation_ has moved on and this call drops out.
  const std::uint64_t generation = ++generation_;
  const std::u16string address(url);
  bool cancelled = false;
  browser.BeforeNavigate2(address, cancelled);
  if (cancelled || generation != generation_) return;

  // A Fetching exists even for a blank or unfetchable address, so Complete always reads one: it
  // then holds no picture and zero bytes.
  auto fetching = std::make_shared<Fetching>();
  if (!address.empty() && IsFetchable(address)) {
    current_ = fetching;
    try {
      // The worker fetches under this thread's access policy.
      workers_.emplace_back(
          [fetching, target = text::ToUtf8(address), address, policy = access::ThreadAccess()] {
            const access::ScopedAccess scoped(policy);
            const net::FetchResult result = net::Fetch(target, 60, &fetching->cancel);
            std::optional<ui::Picture> picture;
            if (result.ok) picture = DecodePicture(result.body, address);
            const std::lock_guard lock(fetching->mutex);
            fetching->picture = std::move(picture);
            fetching->bytes = static_cast<long>(result.body.size());
            fetching->finished = true;
            fetching->done.notify_all();
          });
    } catch (const std::system_error& e) {
      // A worker that cannot start leaves no current fetch behind, and the system error is
      // rethrown with its message.
      current_.reset();
      throw std::runtime_error(std::string("the preview could not start: ") + e.what());
    }
    // Wait for the answer while the loop runs on: Stop (from a timer) or a newer
    // navigation ends the wait without events.
    ui::EventLoop& loop = ui::ThreadLoop();
    // Running the loop can destroy this engine; the weak copy expires then instead of dangling.
    const std::weak_ptr<int> alive = alive_;
    for (;;) {
      {
        std::unique_lock lock(fetching->mutex);
        fetching->done.wait_for(lock, std::chrono::milliseconds(kPollMillis),
                                [&] { return fetching->finished; });
        if (fetching->finished) break;
      }
      // fetching is held by this frame's shared pointer, so reading it stays valid after a cancel.
      if (fetching->cancel) return;
      loop.AdvanceBy(kPollMillis);
      // alive is tested first because, once it has expired, reading generation_ would touch a
      // destroyed engine.
      if (alive.expired() || fetching->cancel || generation != generation_) return;
    }
  }
  // Posting instead of calling makes the events arrive after Navigate returns; a blank address
  // reaches here without any wait.
  ui::ThreadLoop().Post(
      [this, &browser, address, generation, fetching, alive = std::weak_ptr(alive_)] {
        if (!alive.expired()) Complete(browser, address, generation, fetching);
      });
}

void PictureBrowserEngine::Complete(ui::WebBrowser& browser, std::u16string url,
                                    std::uint64_t generation, std::shared_ptr<Fetching> fetching) {
  // A superseded navigation's posted completion does nothing.
  if (generation != generation_) return;
  current_.reset();
  const bool blank = url.empty() || !IsFetchable(url);
  std::optional<ui::Picture> picture;
  long bytes = 0;
  {
    const std::lock_guard lock(fetching->mutex);
    picture = fetching->picture;
    bytes = fetching->bytes;
  }
  shown_ = picture;
  // found is true for an empty address even without a picture. A non-empty one that failed,
  // including an unfetchable one like about:blank, reports 404 and ends on kPreviewErrorPage.
  const bool found = url.empty() || picture.has_value();
  if (!blank && bytes > 0) {
    // Clamps the byte count for ProgressChange; for example, 3000000000 bytes reports INT32_MAX.
    const int size = bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes);
    browser.ProgressChange(size, size);
  }
  if (!found) {
    bool cancel = false;
    browser.NavigateError(url, 404, cancel);
  }
  // Any handler may start a new navigation or stop, so each later event is raised only while this
  // generation is still current.
  if (generation != generation_) return;
  browser.NavigateComplete2(url);
  if (generation != generation_) return;
  browser.DownloadComplete();
  if (generation != generation_) return;
  browser.ProgressChange(-1, 0);  // the download is over: the progress bar hides
  if (generation != generation_) return;
  browser.DocumentComplete(found ? url : std::u16string(kPreviewErrorPage));
}

void PictureBrowserEngine::Stop(ui::WebBrowser& /*browser*/) {
  if (current_) current_->cancel = true;
  current_.reset();
  // Bumping generation_ without navigating makes both the wait loop and a posted Complete give up,
  // so a stopped navigation raises no completion events.
  ++generation_;
}

}  // namespace quillet::dialogs
