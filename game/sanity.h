#pragma once
// The game's own invariants, checked after every event where assertions are
// checked: a rule that breaks one fails at the event that broke it, not
// rows later in a trace.

#include "game/game.h"

namespace Unit1 {

// Asserts that the lane, the gear and the keys' availability fit the
// game's phase: before the countdown, counting, racing, finished, blown.
// Does nothing where assertions are off.
#ifdef NDEBUG
inline void AssertSane(const Game& /*game*/) {}
#else
void AssertSane(const Game& game);
#endif

}  // namespace Unit1
