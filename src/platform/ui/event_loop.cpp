/*
 * Runs a thread's work: posted functions in FIFO order, work from other threads moved in under a
 * mutex, and timers fired by due time, with ties broken by arming order. RunLoop repeats until
 * finished answers true. Between work it waits on the clock for the next timer, or on the
 * condition variable when fed from outside, and it throws DeadlockError when nothing can ever
 * happen. Timers register themselves on construction and unregister on destruction; because a tick
 * may destroy its own timer, the loop looks timers up by id afterwards. The free functions act on
 * the thread-local loop.
 */
#include "platform/ui/event_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/text/text.h"

namespace quillet::ui {

EventLoop::~EventLoop() = default;

Clock& EventLoop::GetClock() const {
  if (clock_ != nullptr) return *clock_;
  return realClock_;
}

Clock* EventLoop::SetClock(Clock* clock) {
  Clock* previous = clock_;
  // Shifts every due time by the gap between the two clocks' Now, so each timer stays the same
  // distance ahead; for example, old now 1000, due 1500 and new now 0 give due 500.
  const Millis oldNow = GetClock().Now();
  clock_ = clock;
  const Millis newNow = GetClock().Now();
  for (const Entry& entry : timers_)
    entry.timer->due_ += newNow - oldNow;
  return previous;
}

void EventLoop::Post(std::function<void()> work) {
  posted_.push_back(std::move(work));
}

void EventLoop::PostFromAnyThread(std::function<void()> work) {
  {
    const std::lock_guard lock(incomingMutex_);
    incoming_.push_back(std::move(work));
  }
  // The notify happens after the lock is released.
  incomingReady_.notify_one();
}

bool EventLoop::TakeIncoming() {
  const std::lock_guard lock(incomingMutex_);
  if (incoming_.empty()) return false;
  // Incoming work goes behind any work already posted, in arrival order.
  for (auto& work : incoming_)
    posted_.push_back(std::move(work));
  incoming_.clear();
  return true;
}

void EventLoop::WaitForIncoming(std::optional<Millis> next) {
  {
    std::unique_lock lock(incomingMutex_);
    const auto arrived = [this] { return !incoming_.empty(); };
    if (!next) {
      // With no timer armed, only new incoming work can wake the loop.
      incomingReady_.wait(lock, arrived);
      return;
    }
    const Millis wait = *next - GetClock().Now();
    // wait_for answers true only when work arrived; a timeout, or a deadline already passed, falls
    // through to the clock.
    if (wait > 0 && incomingReady_.wait_for(lock, std::chrono::milliseconds(wait), arrived)) return;
  }
  // The timer is due: a virtual clock jumps there, a real one has arrived.
  GetClock().WaitUntil(*next);
}

template <typename Work>
void EventLoop::RunWork(const Timer* timer, Work&& work) {
  // The watcher learns of each piece of work before it runs, getting the timer or nullptr for
  // posted work.
  if (watcher_) watcher_(timer);
  // The guard restores the depth even when the work throws.
  ++workDepth_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{workDepth_};
  work();
}

bool EventLoop::RunOnePosted() {
  // Incoming work is taken only when the local queue is empty.
  if (posted_.empty() && !TakeIncoming()) return false;
  // The work is popped before it runs, so a nested loop inside it cannot run it a second time.
  std::function<void()> work = std::move(posted_.front());
  posted_.pop_front();
  if (work) RunWork(nullptr, work);
  return true;
}

Timer* EventLoop::Find(std::uint64_t id) const {
  for (const Entry& entry : timers_) {
    if (entry.id == id) return entry.timer;
  }
  return nullptr;
}

std::optional<Millis> EventLoop::NextDue() const {
  std::optional<Millis> next;
  for (const Entry& entry : timers_) {
    const Timer& timer = *entry.timer;
    // A timer inside its own tick is skipped, so a nested loop in its handler cannot fire it
    // again.
    if (!timer.Armed() || timer.inTick_) continue;
    if (!next || timer.due_ < *next) next = timer.due_;
  }
  return next;
}

bool EventLoop::FireOneDue(Millis now, std::vector<std::uint64_t>* firedOnce) {
  Timer* best = nullptr;
  for (const Entry& entry : timers_) {
    Timer& timer = *entry.timer;
    if (!timer.Armed() || timer.inTick_ || timer.due_ > now) continue;
    // DoEvents fires each timer at most once per call, so a timer with a zero interval cannot keep
    // the call running forever.
    if (firedOnce != nullptr &&
        std::find(firedOnce->begin(), firedOnce->end(), timer.id_) != firedOnce->end()) {
      continue;
    }
    if (best == nullptr || timer.due_ < best->due_ ||
        (timer.due_ == best->due_ && timer.sequence_ < best->sequence_)) {
      best = &timer;
    }
  }
  if (best == nullptr) return false;
  if (firedOnce != nullptr) firedOnce->push_back(best->id_);
  Fire(*best);
  return true;
}

void EventLoop::Fire(Timer& timer) {
  // The next tick counts from this one; a handler that re-arms or changes the interval
  // overrides it.
  timer.due_ = GetClock().Now() + timer.interval_;
  timer.sequence_ = NextSequence();
  timer.inTick_ = true;
  const std::uint64_t id = timer.id_;
  // The handler may destroy the timer; clear the flag only if it still exists.
  struct TickEnd {
    EventLoop& loop;
    std::uint64_t id;
    ~TickEnd() {
      // Clears the flag even if the tick throws, finding the timer by id because it may have been
      // destroyed.
      if (Timer* alive = loop.Find(id)) alive->inTick_ = false;
    }
  } tickEnd{*this, id};
  RunWork(&timer, [&timer] { timer.Tick(); });
}

std::size_t EventLoop::DoEvents() {
  std::size_t ran = 0;
  TakeIncoming();
  // Runs only the work present at the start; anything that work posts waits for a later call.
  for (std::size_t pending = posted_.size(); pending > 0 && RunOnePosted(); --pending)
    ++ran;
  std::vector<std::uint64_t> fired;
  while (FireOneDue(GetClock().Now(), &fired))
    ++ran;
  return ran;
}

void EventLoop::RunModal(std::u16string_view what, const std::function<bool()>& finished) {
  ++modalDepth_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{modalDepth_};
  RunLoop(what, finished);
}

void EventLoop::RunUntil(std::u16string_view what, const std::function<bool()>& finished) {
  RunLoop(what, finished);
}

void EventLoop::RunLoop(std::u16string_view what, const std::function<bool()>& finished) {
  while (!finished()) {
    // Posted work comes before timers, and finished is checked again after each step.
    if (RunOnePosted()) continue;
    if (FireOneDue(GetClock().Now(), nullptr)) continue;
    const std::optional<Millis> next = NextDue();
    if (fedFromOutside_) {
      WaitForIncoming(next);
      continue;
    }
    // With no work, no timer and no outside feed, nothing could ever make finished answer true.
    if (!next) {
      throw DeadlockError("modal loop '" + text::ToUtf8(what) +
                          "' can never end: no work is posted, no timer is armed and no "
                          "scripted action is waiting to act on it");
    }
    GetClock().WaitUntil(*next);
  }
}

void EventLoop::AdvanceBy(Millis ms) {
  Clock& clock = GetClock();
  const Millis target = clock.Now() + ms;
  for (;;) {
    // Runs all posted work, including anything posted along the way.
    while (RunOnePosted()) {
    }
    if (FireOneDue(clock.Now(), nullptr)) continue;
    const std::optional<Millis> next = NextDue();
    // Timers due after the target stay pending; for example, AdvanceBy(1000) from 0 fires a 300 ms
    // timer at 300, 600 and 900, then stops when the next due time, 1200, passes the target.
    if (!next || *next > target) break;
    clock.WaitUntil(*next);
  }
  clock.WaitUntil(target);
  while (RunOnePosted()) {
  }
}

void EventLoop::Register(Timer& timer) {
  // Ids come from a counter and are never reused, so a stale id cannot find a newer timer.
  timer.id_ = ++nextId_;
  timers_.push_back({&timer, timer.id_});
}

void EventLoop::Unregister(const Timer& timer) {
  std::erase_if(timers_, [&](const Entry& entry) { return entry.id == timer.id_; });
}

EventLoop& ThreadLoop() {
  thread_local EventLoop loop;
  return loop;
}

double SecondsSinceMidnight() {
  return ThreadLoop().GetClock().SecondsSinceMidnight();
}

std::size_t DoEvents() {
  return ThreadLoop().DoEvents();
}

void Pause(double seconds) {
  // The negated test also rejects NaN.
  if (!(seconds > 0)) return;
  // Rounds to the nearest millisecond, so 0.0004 seconds advances by 0 ms, which only runs posted
  // work.
  ThreadLoop().AdvanceBy(static_cast<Millis>(std::llround(seconds * 1000.0)));
}

Timer::Timer(EventLoop& loop) : loop_(loop) {
  loop_.Register(*this);
}

Timer::~Timer() {
  loop_.Unregister(*this);
}

void Timer::Arm() {
  due_ = loop_.GetClock().Now() + interval_;
  sequence_ = loop_.NextSequence();
}

void Timer::SetInterval(Millis ms) {
  // A negative interval is held at 0.
  interval_ = ms < 0 ? 0 : ms;
  // Changing the interval of a running timer restarts its countdown from now.
  if (enabled_) Arm();
}

void Timer::SetEnabled(bool enabled) {
  // Enabling a timer that is already enabled does not restart it.
  if (enabled && !enabled_) Arm();
  enabled_ = enabled;
}

std::optional<Millis> Timer::DueAt() const {
  if (!Armed()) return std::nullopt;
  return due_;
}

}  // namespace quillet::ui
