// A session: one page's control on its own user-interface thread. Messages from the page
// are posted to that thread's loop (which waits for them when idle); closing dismisses
// what is open, ends the control on its thread and joins it. The page's connection may
// drop and come back (the same page, on a new connection): the session outlives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/picture_table.h"
#include "web/session_core.h"
#include "web/transport.h"

namespace quillet::ui {
class EventLoop;
}

namespace quillet::web {

class Session {
 public:
  // Starts the session's thread; the control is created when the page says hello.
  Session(SessionSetup setup, std::shared_ptr<Transport> transport);
  // Closes the session if that did not happen yet.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Any thread: hands one message text to the control's thread, after those before it.
  void Deliver(std::string message);
  // Any thread: the page's connection of the moment is transport (the one before, if
  // still open, is closed); the page hears that it resumed and gets the whole state.
  // Returns the attachment's number, for Detach.
  std::uint64_t Attach(std::shared_ptr<Transport> transport);
  // Any thread: the connection of attachment number `attachment` is gone. True when it was
  // the session's connection of the moment (the session now waits for its page).
  bool Detach(std::uint64_t attachment);
  // Whether no connection took the session since attachment `attachment` was detached.
  bool WaitsSince(std::uint64_t attachment) const;
  // What a page that comes back shows to take the session over.
  const std::string& ResumeKey() const { return setup_.resumeKey; }
  // The person the session's token named (none: a page let in by the secret).
  const std::optional<std::string>& User() const { return setup_.user; }
  // Any thread: the server is going away; the session's thread tells the page to move to
  // another server, with the document as it stands (the page then closes the connection).
  void Drain();
  // Any thread but the session's own: the connection is gone. Returns when the thread has
  // ended and the session's folder is removed. Later calls do nothing.
  void Close();

  const std::string& Id() const { return setup_.id; }
  const PictureTable& Pictures() const { return pictures_; }
  // Where the files the person uploads go (empty: the session takes none).
  std::filesystem::path UploadsFolder() const { return UploadsFolderOf(setup_); }
  // What the session's control may reach (none: no restriction).
  const std::optional<access::AccessPolicy>& Access() const { return setup_.access; }
  // Whether the file at path may be shown to the page: one the session's control may read.
  bool MayShowFile(const std::filesystem::path& path) const;

  // Sessions whose thread is running, in this process.
  static int LiveCount();

 private:
  void Run();
  void Post(std::function<void()> work);

  // Passes the session's messages to the page's connection of the moment; drops them
  // while there is none.
  class Relay : public Transport {
   public:
    void Send(std::string message) override;
    std::shared_ptr<Transport> Swap(std::shared_ptr<Transport> next);
    bool Empty() const;

   private:
    mutable std::mutex mutex_;
    std::shared_ptr<Transport> target_;  // guarded by mutex_
  };

  SessionSetup setup_;
  Relay relay_;
  mutable std::mutex attachMutex_;
  std::uint64_t attachment_ = 0;  // guarded by attachMutex_
  PictureTable pictures_;
  std::mutex mutex_;
  ui::EventLoop* loop_ = nullptr;             // guarded by mutex_; set while it runs
  std::vector<std::function<void()>> early_;  // guarded by mutex_: before the loop runs
  bool closeRequested_ = false;               // guarded by mutex_
  SessionCore* core_ = nullptr;               // the session's thread only
  bool stopped_ = false;                      // the session's thread only
  std::mutex joinMutex_;                      // held while joining
  std::thread thread_;
};

}  // namespace quillet::web
