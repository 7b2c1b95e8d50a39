// The timer's switch and its pace under a slow handler.

#include <gtest/gtest.h>

#include <QTimer>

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

TEST(PreciseTimer, SwitchedOffTimerDeliversNothing) {
  PreciseTimer timer(1ms);
  int fired = 0;
  timer.SetCallback([&] { ++fired; });
  // Periods that expire before the switch-off must not arrive after it.
  std::this_thread::sleep_for(5ms);
  timer.SetEnabled(false);
  timer.SetEnabled(false);
  RunEventLoopFor(50);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(timer.Enabled());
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
  PreciseTimer timer(1ms);
  int fired = 0;
  timer.SetCallback([&] {
    ++fired;
    std::this_thread::sleep_for(10ms);
  });
  const auto start = std::chrono::steady_clock::now();
  RunEventLoopFor(200);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // One call per wake-up however many periods the handler overran.
  EXPECT_LE(fired, elapsed / 10ms + 1);
  EXPECT_GE(fired, 5);
}

}  // namespace
