/*
 * Drives a race on a copy of the game parts its rules change. A decision's clicks go in first,
 * then the tick runs and the counts advance. Playing and tracing a plan share one loop, so both
 * stop at the same tick.
 */
#include "tools/fastest/car.h"

#include "race/numbers.h"

namespace Unit1::fastest {

bool Reached(const Race& race, double target) {
  return race.start.Race_On && race.car.Dist >= target;
}

Race Race::Started() {
  Race race;
  Game game;
  game.FormCreate();
  game.Image15Click();
  // Assigns only the base part, so both tick counts stay at zero.
  static_cast<RaceParts&>(race) = {game.car, game.start, game.road, game.display.keys};
  return race;
}

bool Press(RaceCar& car, KeyAvailability& keys, Click key) {
  // Click values start at 1 and the array at 0: Up (3) reads entry 2.
  if (!keys.available[static_cast<int>(key) - 1]) return false;
  switch (key) {
    case Click::Down:
      car.Image9Click(keys);
      break;
    case Click::Throttle:
      car.Image10Click();
      break;
    case Click::Up:
      car.Image11Click(keys);
      break;
  }
  return true;
}

bool Race::Press(Click key) {
  return fastest::Press(car, keys, key);
}

void Race::Tick() {
  if (!Running()) return;
  // Read before the tick, which can change these flags: a race tick counts only if it began racing
  // or counting and ends with the race on.
  const bool racing = start.Race_On || start.Counting;
  RaceTick(car, start, road, keys);
  ++ticks;
  if (racing && start.Race_On) ++race_ticks;
}

Decision Decision::Of(bool toggle, int length, std::uint32_t word) {
  Decision decision;
  if (toggle) decision.Push(Click::Throttle);
  // The lowest bit is clicked first: length 3 with word 3 gives up, up, down.
  for (int i = 0; i < length; ++i) decision.Push(((word >> i) & 1) ? Click::Up : Click::Down);
  return decision;
}

void Apply(Race& race, Decision decision) {
  for (int i = 0; i < decision.length; ++i) race.Press(decision.At(i));
}

namespace {

// Plays the plan from the start, handing `seen` the race after each tick,
// until it covers `target`, the engine blows or the decisions run out.
template <class Seen>
Race Drive(const Plan& plan, double target, Seen seen) {
  Race race = Race::Started();
  for (const Decision& decision : plan.decisions) {
    Apply(race, decision);
    race.Tick();
    // Comes before the stop test, so a trace includes the tick that ends the race.
    seen(race);
    if (Reached(race, target) || !race.Running()) break;
  }
  return race;
}

}  // namespace

Outcome Play(const Plan& plan, double target) {
  const Race race = Drive(plan, target, [](const Race&) {});
  return {Reached(race, target), race.race_ticks, race.start.Race_Time, race};
}

std::vector<Race> Trace(const Plan& plan, double target) {
  std::vector<Race> races;
  Drive(plan, target, [&](const Race& race) { races.push_back(race); });
  return races;
}

double RaceTimeAfter(std::int32_t ticks) {
  double time = 0;
  // Adding step by step keeps each step's rounding, which a single multiplication could miss.
  for (std::int32_t i = 0; i < ticks; ++i) time = Stored(Ext(time) + kSixHundredths);
  return time;
}

}  // namespace Unit1::fastest
