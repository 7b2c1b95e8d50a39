#pragma once
// Two scripted races for the game's tests: one shifts early and changes lane,
// one revs in neutral until the engine blows.

#include <cstdint>
#include <vector>

#include "game/headless.h"

namespace Unit1 {

// A player's click on a key, by the millisecond.
struct Click {
  std::int64_t ms;
  int key;
};

inline const std::vector<Click> kShifter = {
    {10, 5},   {500, 2},  {2100, 3}, {2800, 3},  {3000, 6},  {4200, 3},  {5600, 3},
    {7000, 4}, {7400, 3}, {9000, 3}, {12000, 1}, {12300, 3}, {15000, 2}, {15200, 2}};
inline const std::vector<Click> kRevver = {{30, 5}, {90, 2}, {2500, 3}, {2600, 1}, {4000, 6}};
// The shifter has crossed the finish by then.
inline constexpr std::int64_t kRaceEnd = 45'000;

// Plays millisecond `ms` of a race: its clicks, then its timer events.
inline void PlayMillisecond(HeadlessGame& play, const std::vector<Click>& clicks, std::int64_t ms) {
  play.AdvanceTo(ms);
  for (const Click& click : clicks)
    if (click.ms == ms) play.ClickKey(click.key);
  play.RunThrough(ms);
}

}  // namespace Unit1
