#pragma once
// A game as a window runs it: changed only by events, each followed by the
// question which timers would find work at their next event. A timer
// without work may rest until another event gives it some; nothing else
// can, since every handler reads nothing but the game.

#include <array>

#include "game/game.h"
#include "game/keypad.h"
#include "game/sanity.h"
#include "game/timers.h"

namespace Unit1 {

// Whether the timer's next event would change the game: found by running it
// on a copy and comparing, so that it can never disagree with the handler.
bool TimerHasWork(const Game& game, TimerId timer);
// The same, with the copy made into `trial`, which saves an allocation.
bool TimerHasWork(const Game& game, TimerId timer, Game& trial);

class RunningGame {
 public:
  // A fresh start of the program: FormCreate.
  RunningGame();
  // A game set up by other means, for tests and tools.
  explicit RunningGame(const Game& game);

  const Game& game() const { return game_; }

  void Run(const MouseEvent& event) {
    game_.Mouse(event);
    settled_ = false;
    AssertSane(game_);
  }
  void Run(TimerId timer) {
    RunTimer(game_, timer);
    settled_ = false;
    AssertSane(game_);
  }
  // Sets the game up by other means than events, for tests and tools; the
  // timers are asked again afterwards, as after an event.
  template <typename Change>
  void SetUp(Change change) {
    change(game_);
    settled_ = false;
  }
  // Whether the timer's next event would change the game, as of the last
  // event. Worked out once per event, when first asked.
  bool HasWork(TimerId timer) const;

 private:
  Game game_;
  mutable bool settled_ = false;
  mutable std::array<bool, kTimerCount> has_work_{};
  mutable Game trial_;
};

}  // namespace Unit1
