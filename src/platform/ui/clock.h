// Clocks behind the user-interface loop. The real clock follows the machine; the virtual
// clock stands still until a test (or an idle modal loop) moves it, so timers fire in a
// fixed, repeatable order.
#pragma once

#include <cstdint>

namespace quillet::ui {

// Milliseconds on a clock's monotonic time line.
using Millis = std::int64_t;

inline constexpr double kSecondsPerDay = 86400.0;

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic time in milliseconds (the origin is the clock's own).
  virtual Millis Now() const = 0;
  // Local time of day in seconds since midnight, in [0, 86400); wraps to 0 at midnight.
  virtual double SecondsSinceMidnight() const = 0;
  // Blocks until Now() >= deadline: the real clock sleeps, the virtual clock jumps there.
  virtual void WaitUntil(Millis deadline) = 0;
};

class RealClock final : public Clock {
 public:
  Millis Now() const override;
  double SecondsSinceMidnight() const override;
  void WaitUntil(Millis deadline) override;
};

// Starts at time 0, which is `startOfDay` seconds after midnight.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startOfDay = 0.0) : startOfDay_(startOfDay) {}

  Millis Now() const override { return now_; }
  double SecondsSinceMidnight() const override;
  // Never goes backwards: a deadline in the past leaves the time as it is.
  void WaitUntil(Millis deadline) override;

  // Moves the time on without firing anything; EventLoop::AdvanceBy also fires timers.
  void Advance(Millis ms) { WaitUntil(now_ + ms); }

 private:
  Millis now_ = 0;
  double startOfDay_;
};

}  // namespace quillet::ui
