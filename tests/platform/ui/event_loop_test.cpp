/*
 * Tests EventLoop timers, posted work and nested modal loops under a VirtualClock, so runs are
 * exact and take no real time. Now() counts milliseconds from the clock's creation, while the
 * constructor argument is the starting time of day in seconds. FedLoopTest instead uses the real
 * clock with a loop that other threads post into, where an idle modal loop waits rather than
 * throwing DeadlockError.
 */
#include "platform/ui/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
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

  // Ties at 100 run in the order the timers were enabled: slow, then sameAsSlow.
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

  // Restarted at 40, the first tick is at 140 and sets 50, so the next is at 190. That tick
  // re-arms with 30, giving 220, where the third tick turns the timer off.
  EXPECT_EQ(log_, (std::vector<std::string>{"140", "190", "220"}));
}

TEST_F(EventLoopTest, DisabledOrZeroIntervalTimerNeverFires) {
  Timer off(loop_), zero(loop_);
  off.Tick = [&] { log_.push_back("off"); };
  zero.Tick = [&] { log_.push_back("zero"); };
  off.SetInterval(10);
  // Enabled but with interval 0, this timer is never armed; off has an interval but is never
  // enabled.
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
  // DoEvents returns how many items and ticks it ran. The item posted during the first waits for a
  // later call, and the timer is not due at 0.
  EXPECT_EQ(loop_.DoEvents(), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"first"}));

  clock_.Advance(10);
  // The clock, not the loop, moved to 10, so the tick is due; DoEvents runs it and the waiting
  // item without moving time.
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
  // The posted item sets outerDone first. Outer ticks at 1 and arms inner, which fires at 26 and
  // 51 inside the nested loop, ending it at 51; outer then turns itself off and the outer
  // predicate holds.
  loop_.RunModal(u"outer", [&] { return outerDone && outerTicks == 1 && !outer.Enabled(); });

  EXPECT_EQ(outerTicks, 1);
  EXPECT_EQ(innerTicks, 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"inner returned@51"}));
  EXPECT_EQ(loop_.ModalDepth(), 0);
}

TEST_F(EventLoopTest, TheWatcherHearsOfEachWorkItemAndTickBeforeItRuns) {
  // A posted item opens a modal loop in which a timer ticks: the watcher hears of both
  // before they run (naming the timer), and the depth counts the nesting.
  Timer timer(loop_);
  bool done = false;
  // The watcher is told of each item before it runs: it gets &timer for this timer's tick and some
  // other pointer for posted work.
  loop_.SetWorkWatcher([&](const Timer* ticking) {
    log_.push_back((ticking == &timer ? "tick" : "work") + std::string(" at depth ") +
                   std::to_string(loop_.WorkDepth()));
  });
  timer.Tick = [&] {
    log_.push_back("ticked at depth " + std::to_string(loop_.WorkDepth()));
    done = true;
  };
  timer.SetInterval(10);
  loop_.Post([&] {
    log_.push_back("ran at depth " + std::to_string(loop_.WorkDepth()));
    timer.SetEnabled(true);
    loop_.RunModal(u"inner", [&] { return done; });
    timer.SetEnabled(false);
  });

  loop_.AdvanceBy(20);
  loop_.SetWorkWatcher(nullptr);
  loop_.Post([] {});
  loop_.DoEvents();

  // The posted item is heard at depth 0 and runs at 1, and the tick inside its modal loop is heard
  // at 1 and runs at 2.
  EXPECT_EQ(log_, (std::vector<std::string>{"work at depth 0", "ran at depth 1", "tick at depth 1",
                                            "ticked at depth 2"}));
  EXPECT_EQ(loop_.WorkDepth(), 0);
}

TEST_F(EventLoopTest, IdleModalLoopWithNothingToDoReportsDeadlock) {
  // With nothing posted and no timer armed, the predicate can never become true, so RunModal
  // throws; the depth is restored after the throw.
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
  // Ticks at 1000, 2000 and 3000; the third disables the timer, and with nothing left to wait for
  // the loop throws with the clock at 3000.
  EXPECT_THROW(loop_.RunModal(u"waiting", [] { return false; }), DeadlockError);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(clock_.Now(), 3000);
}

TEST(VirtualClockTest, SecondsSinceMidnightWrapsAtMidnight) {
  VirtualClock clock(kSecondsPerDay - 0.25);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), kSecondsPerDay - 0.25);
  clock.Advance(200);
  // The clock started 0.25 seconds before midnight; 200 ms later it is 0.05 seconds before, and
  // 100 ms more crosses midnight to 0.05.
  EXPECT_NEAR(clock.SecondsSinceMidnight(), kSecondsPerDay - 0.05, 1e-9);
  clock.Advance(100);
  EXPECT_NEAR(clock.SecondsSinceMidnight(), 0.05, 1e-9);
  clock.WaitUntil(0);  // never backwards
  EXPECT_EQ(clock.Now(), 300);
}

TEST(ThreadLoopTest, PauseAcrossMidnightEndsAfterTheRequestedTimeWithTimersRunning) {
  VirtualClock clock(kSecondsPerDay - 0.5);
  // Without a loop argument the clock goes to the thread's own loop, which the default-constructed
  // Timer and Pause use.
  ScopedClock scoped(clock);
  Timer timer;
  int ticks = 0;
  timer.Tick = [&] { ++ticks; };
  timer.SetInterval(300);
  timer.SetEnabled(true);

  // Starting 0.5 s before midnight, one second ends 0.5 s after it at Now 1000; the timer ticks at
  // 300, 600 and 900 during the pause.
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
  // Armed at 0 for 100, 60 ms remained after 40 on the first clock; the second clock reads 1000,
  // so the timer is due at 1060.
  EXPECT_EQ(timer.DueAt(), 1060);
  // Detaches the loop before the two clocks, declared after it, are destroyed.
  loop.SetClock(nullptr);
}

// A loop fed from outside: other threads post, an idle modal loop waits for them on the
// real clock instead of reporting a deadlock.
class FedLoopTest : public ::testing::Test {
 protected:
  FedLoopTest() { loop_.SetFedFromOutside(true); }
  EventLoop loop_;
};

TEST_F(FedLoopTest, WorkFromAnotherThreadEndsANestedModalLoop) {
  // The outer loop stands for a session's thread; a dialog's modal loop inside it waits
  // for the next message, which a worker posts after a while.
  std::vector<std::string> log;
  bool answered = false;
  bool stopped = false;
  std::thread worker;
  loop_.Post([&] {
    worker = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      loop_.PostFromAnyThread([&] { answered = true; });
      loop_.PostFromAnyThread([&] {
        log.push_back("after the answer");
        stopped = true;
      });
    });
    // The dialog waits for the worker's first post; the second arrives after it closes and runs in
    // the session loop.
    loop_.RunModal(u"dialog", [&] { return answered; });
    // RunUntil does not add a modal level, so closing the dialog brings the depth back to 0.
    log.push_back("dialog closed at depth " + std::to_string(loop_.ModalDepth()));
  });
  loop_.RunUntil(u"session", [&] { return stopped; });
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"dialog closed at depth 0", "after the answer"}));
  EXPECT_EQ(loop_.ModalDepth(), 0);
}

TEST_F(FedLoopTest, TimersFireWhileWaitingForOtherThreads) {
  Timer timer(loop_);
  int ticks = 0;
  timer.Tick = [&] {
    if (++ticks == 3) timer.SetEnabled(false);
  };
  timer.SetInterval(5);
  timer.SetEnabled(true);
  // Atomic because the worker thread reads it while the loop thread sets it; ticks and stopped
  // change only in loop-thread code.
  std::atomic<bool> ticked{false};
  bool stopped = false;
  std::thread worker([&] {
    while (!ticked)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop_.PostFromAnyThread([&] { stopped = true; });
  });
  loop_.RunModal(u"waiting", [&] {
    if (ticks == 3) ticked = true;
    return stopped;
  });
  worker.join();
  EXPECT_EQ(ticks, 3);
}

TEST_F(FedLoopTest, NoWorkIsLostAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  int ran = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i)
        loop_.PostFromAnyThread([&] { ++ran; });
    });
  }
  // 8000 posts from four threads; ran is only changed by posted work, which runs on this thread.
  loop_.RunUntil(u"counting", [&] { return ran == kThreads * kEach; });
  for (auto& worker : workers)
    worker.join();
  EXPECT_EQ(ran, kThreads * kEach);
  EXPECT_EQ(loop_.DoEvents(), 0u);
}

TEST_F(FedLoopTest, DoEventsRunsWorkFromOtherThreads) {
  int ran = 0;
  std::thread([&] { loop_.PostFromAnyThread([&] { ++ran; }); }).join();
  EXPECT_EQ(loop_.DoEvents(), 1u);
  EXPECT_EQ(ran, 1);
}

TEST(UnfedLoopTest, IdleModalLoopStillReportsDeadlockWhenNotFed) {
  EventLoop loop;
  VirtualClock clock;
  ScopedClock scoped(clock, loop);
  int ran = 0;
  std::thread([&] { loop.PostFromAnyThread([&] { ++ran; }); }).join();
  EXPECT_THROW(loop.RunModal(u"frmStuck", [] { return false; }), DeadlockError);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace quillet::ui
