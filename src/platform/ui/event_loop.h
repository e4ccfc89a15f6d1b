// The user-interface loop of a thread: posted work, timers, DoEvents and nested (modal)
// loops. Each thread has one loop, reached through ThreadLoop(). The loop, its timers and
// everything they call belong to that one thread; the only door in from other threads is
// PostFromAnyThread, which is locked.
//
// Headless rule: a modal loop with nothing to do never blocks for ever. With timers armed
// it waits for the next one (the virtual clock jumps there); with no timer and no posted
// work nobody can ever end the loop, so it throws DeadlockError. A loop marked as fed from
// outside (a server's session, whose work comes from a connection) instead blocks until
// another thread posts work or the next timer is due.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/clock.h"
#include "platform/ui/event.h"

namespace quillet::ui {

class EventLoop;
class Timer;

// A modal loop that can never end: nothing posted, no timer armed.
class DeadlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventLoop {
 public:
  EventLoop() = default;
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop();

  // The loop's clock: a real clock unless one was installed.
  Clock& GetClock() const;
  // Installs clock (nullptr: the real clock again) and returns the previous one (nullptr
  // for the real clock). Armed timers keep their remaining time.
  Clock* SetClock(Clock* clock);

  // Queues work to run on this loop, after what is already queued.
  void Post(std::function<void()> work);
  // Drops queued work (for tests that start from a clean loop).
  void DiscardPosted() { posted_.clear(); }
  std::size_t PostedCount() const { return posted_.size(); }

  // Queues work from any thread (thread-safe); it runs on the loop's thread after what
  // the loop has already queued, and wakes the loop if it is waiting. The loop must
  // outlive the call.
  void PostFromAnyThread(std::function<void()> work);
  // Whether an idle modal loop waits for work from other threads rather than report a
  // deadlock. Set and read on the loop's own thread.
  void SetFedFromOutside(bool fed) { fedFromOutside_ = fed; }
  bool FedFromOutside() const { return fedFromOutside_; }

  // Processes what is pending now without waiting: the work queued before the call, then
  // each timer that is due (each at most once). Returns how many items ran.
  std::size_t DoEvents();

  // Runs until `finished` answers true, waiting for timers when idle. `what` names the
  // loop in a DeadlockError (for example the form's name).
  void RunModal(std::u16string_view what, const std::function<bool()>& finished);
  // Number of modal loops currently running on this loop (0 outside any).
  int ModalDepth() const { return modalDepth_; }
  // As RunModal, without counting as a modal loop: the outermost loop of a thread that
  // is fed from outside.
  void RunUntil(std::u16string_view what, const std::function<bool()>& finished);

  // Runs queued work and due timers, then moves the clock on by ms, stopping at every timer
  // due on the way and firing it, in time order (timers due at the same moment fire in the
  // order they were armed). With a real clock it sleeps between timers.
  void AdvanceBy(Millis ms);

  // The time the next timer is due, if any timer is armed (not counting a timer whose
  // tick is running).
  std::optional<Millis> NextDue() const;

  // Called just before each posted work item or timer tick runs, with the timer (null for
  // posted work): lets the thread's owner learn that something may change without polling.
  // Null: nobody listens.
  void SetWorkWatcher(std::function<void(const Timer*)> watcher) { watcher_ = std::move(watcher); }
  // Posted work items and timer ticks running now, nested ones included (0 between them).
  int WorkDepth() const { return workDepth_; }

 private:
  friend class Timer;
  struct Entry {
    Timer* timer;
    std::uint64_t id;
  };

  bool RunOnePosted();
  // Runs one posted work item or timer tick: tells the watcher, counts the depth.
  template <typename Work>
  void RunWork(const Timer* timer, Work&& work);
  // Moves work posted from other threads to the end of posted_; true when there was some.
  bool TakeIncoming();
  // Blocks until work comes from another thread or the clock reaches next.
  void WaitForIncoming(std::optional<Millis> next);
  void RunLoop(std::u16string_view what, const std::function<bool()>& finished);
  bool FireOneDue(Millis now, std::vector<std::uint64_t>* firedOnce);
  void Fire(Timer& timer);
  void Register(Timer& timer);
  void Unregister(const Timer& timer);
  Timer* Find(std::uint64_t id) const;
  std::uint64_t NextSequence() { return ++sequence_; }

  std::deque<std::function<void()>> posted_;
  std::vector<Entry> timers_;
  std::uint64_t nextId_ = 0;
  std::uint64_t sequence_ = 0;
  int modalDepth_ = 0;
  int workDepth_ = 0;
  std::function<void(const Timer*)> watcher_;
  bool fedFromOutside_ = false;
  std::mutex incomingMutex_;
  std::condition_variable incomingReady_;
  std::deque<std::function<void()>> incoming_;  // guarded by incomingMutex_
  Clock* clock_ = nullptr;
  mutable RealClock realClock_;
};

// The loop of the calling user-interface thread.
EventLoop& ThreadLoop();

// Local seconds since midnight from the thread loop's clock (wraps to 0 at midnight).
double SecondsSinceMidnight();

// Processes what is pending on the thread loop (EventLoop::DoEvents).
std::size_t DoEvents();

// Waits the given seconds on the thread loop while timers and posted work keep running; 0
// or less returns at once. Counted on the monotonic clock, so a wait across midnight ends
// after the requested time. Code that waits must use this rather than poll the clock in
// a DoEvents loop: a virtual clock only moves when the loop waits.
void Pause(double seconds);

// Installs a clock on a loop for the scope's lifetime (tests: a VirtualClock).
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock, EventLoop& loop = ThreadLoop())
      : loop_(loop), previous_(loop.SetClock(&clock)) {}
  ~ScopedClock() { loop_.SetClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  EventLoop& loop_;
  Clock* previous_;
};

// A loop timer. While enabled with an interval above 0 it fires Tick every interval ms,
// counted from when it was armed: enabling it, or changing the interval while enabled,
// restarts the count; after a tick the next one is an interval after that tick. A timer
// does not fire again while its own Tick is still running (for example inside a modal
// loop the tick opened). Neither copyable nor movable: the loop refers to it.
class Timer {
 public:
  explicit Timer(EventLoop& loop = ThreadLoop());
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  Millis Interval() const { return interval_; }
  void SetInterval(Millis ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // When the next tick is due, if the timer is armed.
  std::optional<Millis> DueAt() const;

  Event<> Tick;

 private:
  friend class EventLoop;
  void Arm();
  bool Armed() const { return enabled_ && interval_ > 0; }

  EventLoop& loop_;
  std::uint64_t id_ = 0;
  Millis interval_ = 0;
  bool enabled_ = false;
  bool inTick_ = false;
  Millis due_ = 0;
  std::uint64_t sequence_ = 0;  // orders timers due at the same moment
};

}  // namespace quillet::ui
