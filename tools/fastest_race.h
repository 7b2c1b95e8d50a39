#pragma once
// The fastest race: which clicks of keys 2, 1 and 3 between race ticks reach
// the target distance in the fewest ticks without blowing the engine.
//
// Only the order of clicks relative to the race ticks changes the race, so a
// plan is a list of decisions, one per tick: whether the throttle ends up
// toggled and a word of gear clicks (down and up) made just before the tick.
// Lane keys only move the road sideways and never touch a race number, so
// plans leave them out.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"

namespace Unit1::fastest {

// One game on its way through a race, as a plain copy of the game value with
// the count of its race ticks. The game's own handlers move it; the clicks
// are those of a click at the centre of a key, so a click on an unavailable
// key reaches no control and does nothing.
struct Car {
  Game game;
  std::int32_t race_ticks = 0;

  // A fresh start of the program with key 5 clicked.
  static Car Started();
  // Keys 1, 2 and 3; each returns whether the key was available.
  bool GearDown();
  bool ToggleThrottle();
  bool GearUp();
  // One event of the race tick's timer; none once the engine has blown or
  // the race has ended, as the timer is stopped then.
  void Tick();
  bool Finished() const { return game.Race_On && game.Dist >= 2000; }
  bool Running() const { return !game.Engine_Blown && !Finished(); }
};

// One tick's decision: the throttle toggled or not, then `length` gear clicks
// (bit i of `word`: 1 for up, 0 for down), all before the tick.
struct Decision {
  bool toggle = false;
  std::uint8_t length = 0;
  std::uint16_t word = 0;
  bool operator==(const Decision&) const = default;
};
inline constexpr int kMaxWordLength = 14;

// Applies the decision's clicks to the car (not the tick).
void Apply(Car& car, Decision decision);

// A whole race: key 5, then one decision before each tick from the first
// countdown tick on. The race ends with the tick after the last decision.
struct Plan {
  std::vector<Decision> decisions;
};

struct Outcome {
  bool finished = false;  // reached the target distance
  std::int32_t race_ticks = 0;
  double race_time = 0;
  Car car;  // after the last tick run
};

// Plays the plan until the car covers `target` metres, the engine blows or the
// decisions run out.
Outcome Play(const Plan& plan, double target);

// The per-tick record of a played plan, for scripts and plots.
std::vector<Car> Trace(const Plan& plan, double target);

// The racesim script of a plan, with its strategy as comment lines.
std::string Script(const Plan& plan, double target, const std::string& summary);

struct Options {
  double target = 2000;
  double seconds = 90;  // wall-clock budget
  int threads = 2;
  int word_length = 12;  // gear clicks between two ticks, at most
  int first_width = 8;   // states kept per tick in the first pass
  // A race of this many race ticks or more is of no use (a race that fast is
  // known already): passes stop short of it, so every pass ends. 0: no limit.
  std::int32_t max_ticks = 0;
  // Called now and then with the positions explored, the best ticks so far
  // (0 for none) and the seconds left.
  std::function<void(std::int64_t, std::int32_t, double)> progress;
};

struct Found {
  bool finished = false;
  Plan plan;
  std::int32_t race_ticks = 0;
  double race_time = 0;
  std::int64_t positions = 0;  // car copies made
  int passes = 0;
  int width = 0;  // of the last complete pass
  // The last pass dropped no state, so no plan within the word length is
  // faster.
  bool exhaustive = false;
};

// Beam passes of growing width over tick-indexed states; identical states are
// merged, keeping the one furthest down the road. The first pass always runs
// to its end; later ones only within the time.
Found FindFastest(const Options& options);

// Every plan whose decisions use at most `word_length` gear clicks per tick,
// tried exhaustively; only for short targets. Returns the fewest race ticks,
// or 0 if none finishes within `max_ticks` race ticks.
std::int32_t BruteForce(double target, int word_length, std::int32_t max_ticks,
                        std::int64_t* positions = nullptr);

// The simple rule: start, open the throttle and engage first at the start,
// then shift up one gear before any tick that finds the revolutions at `rpm`
// or more.
Plan ShiftAt(double rpm, double target, std::int32_t max_ticks);

struct Baseline {
  double rpm = 0;
  Outcome outcome;
  Plan plan;
};
// The best of the shift-up rules from 1000 to 11000 rpm in steps of 100.
Baseline BestShiftRule(double target);

// A proven lower bound on the race ticks of any plan reaching `target`
// (from a relaxation of the rules; see the source).
std::int32_t LowerBoundTicks(double target);

// Race_Time after `ticks` race ticks, summed as the game sums it.
double RaceTimeAfter(std::int32_t ticks);

}  // namespace Unit1::fastest
