#include "web/session.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/registry/registry.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "web/uploads.h"

namespace quillet::web {
namespace {

std::atomic<int> liveSessions{0};

}  // namespace

void Session::Relay::Send(std::string message) {
  std::shared_ptr<Transport> target;
  {
    const std::lock_guard lock(mutex_);
    target = target_;
  }
  if (target) target->Send(std::move(message));
}

std::shared_ptr<Transport> Session::Relay::Swap(std::shared_ptr<Transport> next) {
  const std::lock_guard lock(mutex_);
  return std::exchange(target_, std::move(next));
}

bool Session::Relay::Empty() const {
  const std::lock_guard lock(mutex_);
  return target_ == nullptr;
}

Session::Session(SessionSetup setup, std::shared_ptr<Transport> transport)
    : setup_(std::move(setup)) {
  relay_.Swap(std::move(transport));
  attachment_ = 1;
  thread_ = std::thread([this] { Run(); });
}

Session::~Session() {
  Close();
}

bool Session::MayShowFile(const std::filesystem::path& path) const {
  if (!setup_.access) return true;
  return std::any_of(
      setup_.access->readFolders.begin(), setup_.access->readFolders.end(),
      [&path](const std::filesystem::path& folder) { return access::IsInside(path, folder); });
}

int Session::LiveCount() {
  return liveSessions.load();
}

void Session::Post(std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  if (loop_ != nullptr) {
    loop_->PostFromAnyThread(std::move(work));
  } else {
    early_.push_back(std::move(work));
  }
}

void Session::Deliver(std::string message) {
  Post([this, message = std::move(message)] {
    if (core_ != nullptr && !core_->Closing()) core_->Handle(message);
  });
}

std::uint64_t Session::Attach(std::shared_ptr<Transport> transport) {
  std::uint64_t attachment = 0;
  std::shared_ptr<Transport> before;
  {
    const std::lock_guard lock(attachMutex_);
    attachment = ++attachment_;
    before = relay_.Swap(std::move(transport));
  }
  if (before) before->Close();
  Post([this] {
    if (core_ != nullptr && !core_->Closing()) core_->Resumed();
  });
  return attachment;
}

bool Session::Detach(std::uint64_t attachment) {
  const std::lock_guard lock(attachMutex_);
  if (attachment != attachment_) return false;
  relay_.Swap(nullptr);
  return true;
}

bool Session::WaitsSince(std::uint64_t attachment) const {
  const std::lock_guard lock(attachMutex_);
  return attachment == attachment_ && relay_.Empty();
}

void Session::Drain() {
  Post([this] {
    if (core_ != nullptr && !core_->Closing()) core_->Drain();
  });
}

void Session::Close() {
  {
    const std::lock_guard lock(mutex_);
    if (closeRequested_) {
      // Already closing: only the join is left (done by whoever called first, or here).
    } else {
      closeRequested_ = true;
      auto stop = [this] {
        if (core_ != nullptr) core_->Close();
        stopped_ = true;
      };
      if (loop_ != nullptr) {
        loop_->PostFromAnyThread(std::move(stop));
      } else {
        early_.push_back(std::move(stop));
      }
    }
  }
  // The connection's end and the server's stop may close at once: one joins, the other
  // waits for it.
  const std::lock_guard join(joinMutex_);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
    // Nothing uses the session's files any more.
    RemoveSessionFolder(setup_.folder);
  }
}

void Session::Run() {
  ++liveSessions;
  ui::EventLoop& loop = ui::ThreadLoop();
  loop.SetFedFromOutside(true);
  // What the control may reach, and where its person's settings go, hold for the whole
  // thread.
  const access::ScopedAccess access(setup_.access);
  if (const auto store = SettingsStoreOf(setup_); !store.empty())
    registry::ThreadUserStore() = store;
  try {
    SessionCore core(setup_, relay_, pictures_);
    const ui::ScopedThreadHost host(core);
    core_ = &core;
    {
      const std::lock_guard lock(mutex_);
      loop_ = &loop;
      for (auto& work : early_)
        loop.PostFromAnyThread(std::move(work));
      early_.clear();
    }
    loop.RunUntil(u"session", [this] { return stopped_; });
    {
      // Nothing more comes in; what is still queued is dropped with the thread's loop.
      const std::lock_guard lock(mutex_);
      loop_ = nullptr;
    }
    core_ = nullptr;
  } catch (const std::exception&) {
    // The control failed beyond its own error handling (memory ran out): the session
    // ends; the page sees its connection close.
    const std::lock_guard lock(mutex_);
    loop_ = nullptr;
    core_ = nullptr;
  }
  loop.DiscardPosted();
  --liveSessions;
}

}  // namespace quillet::web
