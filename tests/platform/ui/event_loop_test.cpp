#include "platform/ui/event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/clock.h"

namespace quillet::ui {
namespace {

class EventLoopTest : public ::testing::Test {
 protected:
  VirtualClock clock_;
  EventLoop loop_;
  ScopedClock scoped_{clock_, loop_};
  std::vector<std::string> log_;
};

TEST_F(EventLoopTest, TimersFireInTimeOrderWithTiesInArmingOrder) {
  Timer fast(loop_), slow(loop_), sameAsSlow(loop_);
  fast.Tick = [&] { log_.push_back("fast@" + std::to_string(clock_.Now())); };
  slow.Tick = [&] { log_.push_back("slow@" + std::to_string(clock_.Now())); };
  sameAsSlow.Tick = [&] { log_.push_back("same@" + std::to_string(clock_.Now())); };
  fast.SetInterval(30);
  slow.SetInterval(100);
  sameAsSlow.SetInterval(100);
  fast.SetEnabled(true);
  slow.SetEnabled(true);
  sameAsSlow.SetEnabled(true);

  loop_.AdvanceBy(100);

  EXPECT_EQ(log_,
            (std::vector<std::string>{"fast@30", "fast@60", "fast@90", "slow@100", "same@100"}));
  EXPECT_EQ(clock_.Now(), 100);
}

TEST_F(EventLoopTest, IntervalChangeAndRearmRestartTheCount) {
  Timer timer(loop_);
  int ticks = 0;
  timer.Tick = [&] {
    log_.push_back(std::to_string(clock_.Now()));
    switch (++ticks) {
      case 1:  // a new interval counts from this tick
        timer.SetInterval(50);
        break;
      case 2:  // off and on again inside the tick re-arms with the new interval
        timer.SetEnabled(false);
        timer.SetInterval(30);
        timer.SetEnabled(true);
        break;
      default:
        timer.SetEnabled(false);
    }
  };
  timer.SetInterval(100);
  timer.SetEnabled(true);

  loop_.AdvanceBy(40);
  timer.SetInterval(100);  // changed while running: the count restarts at 40
  loop_.AdvanceBy(1000);

  EXPECT_EQ(log_, (std::vector<std::string>{"140", "190", "220"}));
}

TEST_F(EventLoopTest, DisabledOrZeroIntervalTimerNeverFires) {
  Timer off(loop_), zero(loop_);
  off.Tick = [&] { log_.push_back("off"); };
  zero.Tick = [&] { log_.push_back("zero"); };
  off.SetInterval(10);
  zero.SetEnabled(true);
  loop_.AdvanceBy(1000);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(loop_.NextDue().has_value());
}

TEST_F(EventLoopTest, DoEventsRunsPendingWorkAndDueTimersWithoutMovingTime) {
  Timer timer(loop_);
  timer.Tick = [&] { log_.push_back("tick"); };
  timer.SetInterval(10);
  timer.SetEnabled(true);
  loop_.Post([&] {
    log_.push_back("first");
    loop_.Post([&] { log_.push_back("posted while running"); });
  });
  EXPECT_EQ(loop_.DoEvents(), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"first"}));

  clock_.Advance(10);
  EXPECT_EQ(loop_.DoEvents(), 2u);
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "posted while running", "tick"}));
  EXPECT_EQ(clock_.Now(), 10);
}

TEST_F(EventLoopTest, TimerMayDestroyItselfInItsTick) {
  auto timer = std::make_unique<Timer>(loop_);
  timer->Tick = [&] { timer.reset(); };
  timer->SetInterval(5);
  timer->SetEnabled(true);
  loop_.AdvanceBy(20);
  EXPECT_EQ(timer, nullptr);
  EXPECT_FALSE(loop_.NextDue().has_value());
}

TEST_F(EventLoopTest, NestedModalLoopRunsTimersAndReturnsWhenFinished) {
  // A tick opens a modal loop (as a dialog shown from a timer would); inside it a second
  // timer fires twice and ends it. The outer timer does not fire again while its tick runs.
  Timer outer(loop_), inner(loop_);
  bool innerDone = false;
  int outerTicks = 0;
  int innerTicks = 0;
  outer.Tick = [&] {
    ++outerTicks;
    inner.SetEnabled(true);
    loop_.RunModal(u"inner", [&] { return innerDone; });
    log_.push_back("inner returned@" + std::to_string(clock_.Now()));
    outer.SetEnabled(false);
  };
  inner.Tick = [&] {
    EXPECT_EQ(loop_.ModalDepth(), 2);
    if (++innerTicks == 2) innerDone = true;
  };
  outer.SetInterval(1);
  inner.SetInterval(25);
  outer.SetEnabled(true);

  bool outerDone = false;
  loop_.Post([&] { outerDone = true; });
  loop_.RunModal(u"outer", [&] { return outerDone && outerTicks == 1 && !outer.Enabled(); });

  EXPECT_EQ(outerTicks, 1);
  EXPECT_EQ(innerTicks, 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"inner returned@51"}));
  EXPECT_EQ(loop_.ModalDepth(), 0);
}

TEST_F(EventLoopTest, IdleModalLoopWithNothingToDoReportsDeadlock) {
  EXPECT_THROW(loop_.RunModal(u"frmStuck", [] { return false; }), DeadlockError);
  EXPECT_EQ(loop_.ModalDepth(), 0);
  try {
    loop_.RunModal(u"frmStuck", [] { return false; });
  } catch (const DeadlockError& error) {
    EXPECT_NE(std::string(error.what()).find("frmStuck"), std::string::npos);
  }
}

TEST_F(EventLoopTest, DeadlockIsReportedOnceTheLastTimerStops) {
  Timer timer(loop_);
  int ticks = 0;
  timer.Tick = [&] {
    if (++ticks == 3) timer.SetEnabled(false);
  };
  timer.SetInterval(1000);
  timer.SetEnabled(true);
  EXPECT_THROW(loop_.RunModal(u"waiting", [] { return false; }), DeadlockError);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(clock_.Now(), 3000);
}

TEST(VirtualClockTest, SecondsSinceMidnightWrapsAtMidnight) {
  VirtualClock clock(kSecondsPerDay - 0.25);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), kSecondsPerDay - 0.25);
  clock.Advance(200);
  EXPECT_NEAR(clock.SecondsSinceMidnight(), kSecondsPerDay - 0.05, 1e-9);
  clock.Advance(100);
  EXPECT_NEAR(clock.SecondsSinceMidnight(), 0.05, 1e-9);
  clock.WaitUntil(0);  // never backwards
  EXPECT_EQ(clock.Now(), 300);
}

TEST(ThreadLoopTest, PauseAcrossMidnightEndsAfterTheRequestedTimeWithTimersRunning) {
  VirtualClock clock(kSecondsPerDay - 0.5);
  ScopedClock scoped(clock);
  Timer timer;
  int ticks = 0;
  timer.Tick = [&] { ++ticks; };
  timer.SetInterval(300);
  timer.SetEnabled(true);

  Pause(1.0);
  EXPECT_EQ(clock.Now(), 1000);
  EXPECT_NEAR(SecondsSinceMidnight(), 0.5, 1e-9);
  EXPECT_EQ(ticks, 3);

  Pause(0);
  Pause(-2);
  EXPECT_EQ(clock.Now(), 1000);
}

TEST(ThreadLoopTest, SecondsSinceMidnightFollowsTheInstalledClock) {
  VirtualClock clock(3600.5);
  {
    ScopedClock scoped(clock);
    EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 3600.5);
  }
  const double real = SecondsSinceMidnight();
  EXPECT_GE(real, 0.0);
  EXPECT_LT(real, kSecondsPerDay);
}

TEST(ThreadLoopTest, SwitchingClocksKeepsTheRemainingTime) {
  EventLoop loop;
  VirtualClock first;
  loop.SetClock(&first);
  Timer timer(loop);
  timer.SetInterval(100);
  timer.SetEnabled(true);
  first.Advance(40);
  VirtualClock second;
  second.Advance(1000);
  loop.SetClock(&second);
  EXPECT_EQ(timer.DueAt(), 1060);
  loop.SetClock(nullptr);
}

}  // namespace
}  // namespace quillet::ui
