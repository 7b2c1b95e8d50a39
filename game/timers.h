#pragma once
// The five timers, each described once: its name on the handset window, its
// interval and its handler.

#include <array>
#include <string_view>

#include "game/game.h"

namespace Unit1 {

struct TimerInfo {
  TimerId timer;
  std::string_view name;
  int interval_ms;
  void (Game::*handler)();
};

inline constexpr std::array<TimerInfo, kTimerCount> kTimers = {{
    {TimerId::Timer1, "Timer1", 5, &Game::Timer1Timer},
    {TimerId::Timer2, "Timer2", 5, &Game::Timer2Timer},
    {TimerId::Timer3, "Timer3", 1, &Game::Timer3Timer},
    {TimerId::Timer4, "Timer4", 1, &Game::Timer4Timer},
    {TimerId::Timer5, "Timer5", 60, &Game::Timer5Timer},
}};

constexpr const TimerInfo& Info(TimerId timer) {
  return kTimers[static_cast<int>(timer)];
}

static_assert([] {
  for (int i = 0; i < kTimerCount; ++i)
    if (static_cast<int>(kTimers[i].timer) != i) return false;
  return true;
}());

// Runs the handler of the timer's event.
inline void RunTimer(Game& game, TimerId timer) {
  (game.*Info(timer).handler)();
}

}  // namespace Unit1
