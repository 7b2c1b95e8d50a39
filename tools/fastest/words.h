#pragma once
// The clicks a player can make between two ticks, walked breadth first, each
// distinct result kept once with the shortest word that reaches it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/fastest/car.h"

namespace Unit1::fastest {

struct WordRules {
  // Gear clicks between two ticks, at most.
  int max_length = 12;
  // Distinct gear states walked per car, at most.
  std::size_t budget = std::size_t{1} << 16;
  // Also the pumps, unless `max_length` is 0: words of up to 62 clicks that
  // raise each gear's revolutions as far as a few states kept per gear take
  // them. Near the speed where an up and a down in turn start to gain, that
  // takes tens of clicks.
  bool pumps = true;
  // Also the pumps' aim at sixth's most (see Pumps): near exact, but three
  // times the pumps' work.
  bool aim = false;
};

// The pumps' results from `car` (not ticked), each with its word: per gear,
// the most revolutions found, and the most at 9000 or less (no heat, no
// draw). With `aim`, sixth's most is sought from both ends: from the car and
// back from the gear up at 8000 rpm that gives it, and each gear gets the
// sixth found and the gear downs after it when that is more. Adds the cars
// made to `made`.
void Pumps(const Race& race, std::vector<std::pair<Race, Decision>>& out, std::int64_t& made,
           bool aim = false);

// Every distinct car the clicks before the next tick can make of `car`, each
// with its shortest decision, the throttle's two states included. Returns
// false when the walk stopped at `max_length` or `budget` with words still
// giving new states, so that some cars were left out. Adds the cars made on
// the way, the results included, to `made`.
bool Moves(const Race& race, const WordRules& rules, std::vector<std::pair<Race, Decision>>& out,
           std::int64_t& made);

}  // namespace Unit1::fastest
