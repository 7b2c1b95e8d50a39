// The timer's switch, its pace under a slow handler, and its rest.

#include <gtest/gtest.h>

#include <poll.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/ui/ui_test_support.h"
#include "ui/precise_timer.h"

namespace {

using namespace std::chrono_literals;
using kestrel::PreciseTimer;
using kestrel::testing::RunEventLoopFor;

TEST(PreciseTimer, SwitchingOnARunningTimerKeepsItsPeriod) {
  PreciseTimer timer(150ms);
  int fired = 0;
  timer.SetCallback([&] { ++fired; });
  // Switched on every 20 ms: a timer that restarted its period on each
  // switch-on would never reach 150 ms.
  QTimer nag;
  QObject::connect(&nag, &QTimer::timeout, [&] { timer.SetEnabled(true); });
  nag.start(20);
  RunEventLoopFor(800);
  EXPECT_GE(fired, 2);
}

// Whether the timer's descriptor would wake the event loop now.
bool WouldWake(const PreciseTimer& timer) {
  pollfd poll_fd{static_cast<int>(timer.socket()), POLLIN, 0};
  return ::poll(&poll_fd, 1, 0) == 1;
}

TEST(PreciseTimer, SwitchedOffTimerDeliversNothing) {
  PreciseTimer timer(1ms);
  int fired = 0;
  timer.SetCallback([&] { ++fired; });
  // Periods that expire before the switch-off must not arrive after it.
  std::this_thread::sleep_for(5ms);
  timer.SetEnabled(false);
  timer.SetEnabled(false);
  EXPECT_FALSE(WouldWake(timer)) << "expirations from before the switch-off are still there";
  std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(WouldWake(timer)) << "a switched-off timer still expires";
  RunEventLoopFor(50);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(timer.Enabled());
}

TEST(PreciseTimer, RestingTimerDoesNotWakeTheLoop) {
  PreciseTimer timer(1ms);
  std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(WouldWake(timer));
  timer.SetResting(true);
  std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(WouldWake(timer));
}

TEST(PreciseTimer, SwitchingOffFromItsOwnHandlerStopsIt) {
  PreciseTimer timer(1ms);
  int fired = 0;
  timer.SetCallback([&] {
    ++fired;
    std::this_thread::sleep_for(3ms);
    timer.SetEnabled(false);
  });
  RunEventLoopFor(50);
  EXPECT_EQ(fired, 1);
}

TEST(PreciseTimer, SwitchedBackOnItRunsAgain) {
  PreciseTimer timer(1ms);
  int fired = 0;
  timer.SetCallback([&] { ++fired; });
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  RunEventLoopFor(50);
  EXPECT_GT(fired, 0);
}

TEST(PreciseTimer, LateEventsAreNotMadeUpInABurst) {
  const auto start = std::chrono::steady_clock::now();
  PreciseTimer timer(1ms);
  int fired = 0;
  // One slow callback lets about a hundred periods pass; every other one
  // returns at once, so a timer that made up the missed periods would run
  // about a hundred callbacks more than one that does not.
  constexpr auto kOverrun = 100ms;
  timer.SetCallback([&] {
    if (++fired == 1) std::this_thread::sleep_for(kOverrun);
  });
  RunEventLoopFor(200);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // At most one callback per period outside the overrun, one for the wake-up
  // that ends it, and one for a period split by each of its two ends.
  EXPECT_LE(fired, (elapsed - kOverrun) / 1ms + 3);
  EXPECT_GE(timer.LateWakeUps(), 1u);
  EXPECT_GE(timer.MissedPeriods(), std::uint64_t(kOverrun / 1ms) - 2);
}

TEST(PreciseTimer, NextDueStepsByWholePeriodsOnTheMillisecondGrid) {
  constexpr auto kPeriod = 7ms;
  const auto before = std::chrono::steady_clock::now();
  PreciseTimer timer(kPeriod);
  const auto first = timer.NextDue();
  // One full period after the start, moved up to the next whole millisecond.
  EXPECT_GE(first, before + kPeriod);
  EXPECT_LE(first, std::chrono::steady_clock::now() + kPeriod + 1ms);
  EXPECT_EQ(first.time_since_epoch() % 1ms, std::chrono::nanoseconds(0));

  // Each wake-up moves it past the periods it read, the missed ones too.
  int fired = 0;
  timer.SetCallback([&] {
    const auto now = std::chrono::steady_clock::now();
    const auto due = timer.NextDue();
    EXPECT_GT(due, now);
    EXPECT_LE(due, now + kPeriod);
    EXPECT_EQ((due - first) % kPeriod, std::chrono::nanoseconds(0));
    if (++fired == 2) std::this_thread::sleep_for(3 * kPeriod);
  });
  RunEventLoopFor(100);
  EXPECT_GE(fired, 4);
  EXPECT_GE(timer.MissedPeriods(), 2u);
}

TEST(PreciseTimer, RestingTimerPassesOverItsPeriodsAndGoesOnInStep) {
  constexpr auto kPeriod = 3ms;
  PreciseTimer timer(kPeriod);
  const auto first = timer.NextDue();
  int fired = 0;
  timer.SetCallback([&] { ++fired; });
  timer.SetResting(true);
  const auto resting_from = std::chrono::steady_clock::now();
  RunEventLoopFor(60);
  // A loaded machine may keep the loop longer than asked.
  const auto periods = (std::chrono::steady_clock::now() - resting_from) / kPeriod;
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer.Enabled());
  // Every period that fell due counts as passed over, none as missed.
  const auto rested = timer.PassedOver();
  EXPECT_GE(rested, std::min<decltype(periods)>(periods, 60ms / kPeriod) - 2);
  EXPECT_LE(rested, periods + 2);
  EXPECT_EQ(timer.MissedPeriods(), 0u);

  // Woken, it runs on the period it kept, from a moment after the waking (a
  // loaded machine may already have passed that moment by the check).
  const auto woken_at = std::chrono::steady_clock::now();
  timer.SetResting(false);
  EXPECT_EQ(timer.PassedOver(), rested);
  EXPECT_GT(timer.NextDue(), woken_at);
  EXPECT_EQ((timer.NextDue() - first) % kPeriod, std::chrono::nanoseconds(0));
  // Goes on firing: a loaded machine may hold the loop up, so wait for the
  // wake-ups rather than for a time.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (fired < 5 && std::chrono::steady_clock::now() < deadline) RunEventLoopFor(10);
  EXPECT_GE(fired, 5);
}

TEST(PreciseTimer, SwitchedOffWhileRestingStaysOffWhenWoken) {
  PreciseTimer timer(1ms);
  int fired = 0;
  timer.SetCallback([&] { ++fired; });
  timer.SetResting(true);
  RunEventLoopFor(10);
  timer.SetEnabled(false);
  const auto passed_over = timer.PassedOver();
  EXPECT_GT(passed_over, 0u);
  timer.SetResting(false);
  RunEventLoopFor(20);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(timer.PassedOver(), passed_over);
}

}  // namespace
