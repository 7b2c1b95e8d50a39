#pragma once
// The car a search drives: the parts of the game value a race reads, moved
// by the game's own rules, and the plans that drive it, one decision per
// tick.
//
// Only the order of clicks relative to the race ticks changes the race, so a
// plan is a list of decisions, one per tick: the clicks of keys 1, 2 and 3
// made just before the tick. Lane keys only move the road sideways and never
// touch a race number, so plans leave them out.

#include <array>
#include <cstdint>
#include <vector>

#include "game/game.h"

namespace Unit1::fastest {

// The race tick's period; a plan's clicks come at whole ticks' distance.
inline constexpr int kTickMs = 60;
// Clicks before a tick are made this many milliseconds before it, all on the
// same millisecond.
inline constexpr int kClickLead = 20;

// The keys a plan clicks, by their numbers on the keypad.
enum class Click : std::uint8_t { Down = 1, Throttle = 2, Up = 3 };

// The parts of a game that the race tick and keys 1 to 3 read and write,
// under the game's names for them: all a search copies. What the handset
// shows follows from them and stays out.
struct RaceParts {
  RaceCar car;
  Start start;
  Road road;
  KeyAvailability keys;
  bool operator==(const RaceParts&) const = default;
};

// One race on its way: the game's race parts, read under their own names
// (race.car.Speed), with the count of its race ticks. Key 5 is clicked at
// millisecond 0 and tick n comes at n times 60 ms. The clicks are those of a
// click at the centre of a key, so a click on an unavailable key reaches no
// control and does nothing.
struct Race : RaceParts {
  std::int32_t race_ticks = 0;
  std::int32_t ticks = 0;  // of the race tick's timer since key 5

  // A fresh start of the program with key 5 clicked.
  static Race Started();
  // The millisecond at which the clicks before the next tick are made.
  std::int64_t ClickTime() const { return std::int64_t{ticks + 1} * kTickMs - kClickLead; }
  // Clicks the key; returns whether it was available, which is when it acts.
  bool Press(Click key);
  bool GearDown() { return Press(Click::Down); }
  bool ToggleThrottle() { return Press(Click::Throttle); }
  bool GearUp() { return Press(Click::Up); }
  // One event of the race tick's timer; none once the engine has blown or
  // the race has ended, as the timer is stopped then.
  void Tick();
  bool Finished() const { return start.Race_On && car.Dist >= kRaceMetres; }
  bool Running() const { return !car.Engine_Blown && !Finished(); }
  // The game's state alone, without the counts: two races in the same state
  // go on alike.
  const RaceParts& parts() const { return *this; }
};

bool Reached(const Race& car, double target);

// Clicks a key of the race car, as Race::Press does; false if unavailable.
bool Press(RaceCar& car, KeyAvailability& keys, Click key);

// The clicks before one tick, in order, two bits each.
struct Decision {
  static constexpr int kCapacity = 64;
  std::uint8_t length = 0;
  std::array<std::uint64_t, 2> keys{};

  Click At(int i) const { return static_cast<Click>((keys[i / 32] >> (2 * (i % 32))) & 3); }
  void Push(Click key) {
    keys[length / 32] |= std::uint64_t{static_cast<std::uint8_t>(key)} << (2 * (length % 32));
    ++length;
  }
  // The throttle toggled or not, then `length` gear clicks (bit i of `word`:
  // 1 for up, 0 for down).
  static Decision Of(bool toggle, int length, std::uint32_t word);
  bool operator==(const Decision&) const = default;
};
inline constexpr int kMaxWordLength = 32;

// Applies the decision's clicks to the car (not the tick).
void Apply(Race& car, Decision decision);

// A whole race: key 5, then one decision before each tick from the first
// countdown tick on. The race ends with the tick after the last decision.
struct Plan {
  std::vector<Decision> decisions;
};

struct Outcome {
  bool finished = false;  // reached the target distance
  std::int32_t race_ticks = 0;
  double race_time = 0;
  Race race;  // after the last tick run
};

// Plays the plan until the car covers `target` metres, the engine blows or the
// decisions run out.
Outcome Play(const Plan& plan, double target);

// The per-tick record of a played plan, for scripts and plots.
std::vector<Race> Trace(const Plan& plan, double target);

// Race_Time after `ticks` race ticks, summed as the game sums it.
double RaceTimeAfter(std::int32_t ticks);

}  // namespace Unit1::fastest
