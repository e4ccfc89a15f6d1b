/*
 * Implements both clocks: the real one reads the steady and system clocks and sleeps, while the
 * virtual one keeps a millisecond count that only WaitUntil moves forward and derives the time of
 * day from its start offset.
 */
#include "platform/ui/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace quillet::ui {

Millis RealClock::Now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::SecondsSinceMidnight() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Adds back the milliseconds between now and the whole second that to_time_t gave, so the time
  // of day keeps its fraction.
  const auto fraction =
      duration_cast<milliseconds>(now - system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(fraction) / 1000.0;
}

void RealClock::WaitUntil(Millis deadline) {
  const Millis wait = deadline - Now();
  // A deadline already passed returns at once.
  if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

double VirtualClock::SecondsSinceMidnight() const {
  const double seconds = startOfDay_ + static_cast<double>(now_) / 1000.0;
  const double inDay = std::fmod(seconds, kSecondsPerDay);
  // fmod keeps the sign of its input, so a negative offset is shifted up by a day; for example,
  // startOfDay 86000 plus 500 s gives 86500, which becomes 100.
  return inDay < 0 ? inDay + kSecondsPerDay : inDay;
}

void VirtualClock::WaitUntil(Millis deadline) {
  if (deadline > now_) now_ = deadline;
}

}  // namespace quillet::ui
