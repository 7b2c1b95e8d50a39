#include "game/running_game.h"

#include <memory>

#include "game/timers.h"

namespace Unit1 {

bool TimerHasWork(const Game& game, TimerId timer, Game& trial) {
  trial = game;
  RunTimer(trial, timer);
  return !(trial == game);
}

bool TimerHasWork(const Game& game, TimerId timer) {
  // On the heap: GCC 12 takes a member-pointer call on a fresh local copy
  // for a read of uninitialised bytes.
  auto trial = std::make_unique<Game>();
  return TimerHasWork(game, timer, *trial);
}

RunningGame::RunningGame() {
  game_.FormCreate();
}

RunningGame::RunningGame(const Game& game) : game_(game) {}

void RunningGame::Run(const MouseEvent& event) {
  game_.Mouse(event);
  settled_ = false;
}

void RunningGame::Run(TimerId timer) {
  RunTimer(game_, timer);
  settled_ = false;
}

bool RunningGame::HasWork(TimerId timer) const {
  if (!settled_) {
    for (int k = 0; k < kTimerCount; ++k)
      has_work_[k] = TimerHasWork(game_, static_cast<TimerId>(k), trial_);
    settled_ = true;
  }
  return has_work_[static_cast<int>(timer)];
}

}  // namespace Unit1
