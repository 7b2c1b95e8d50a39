#include "tools/fastest/car.h"

#include "race/numbers.h"

namespace Unit1::fastest {

bool Reached(const Race& car, double target) {
  return car.start.Race_On && car.car.Dist >= target;
}

Race Race::Started() {
  Race race;
  Game game;
  game.FormCreate();
  game.Image15Click();
  static_cast<RaceParts&>(race) = {game.car, game.start, game.road, game.display.keys};
  return race;
}

bool Press(RaceCar& car, KeyAvailability& keys, Click key) {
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
  const bool racing = start.Race_On || start.Counting;
  RaceTick(car, start, road, keys);
  ++ticks;
  if (racing && start.Race_On) ++race_ticks;
}

Decision Decision::Of(bool toggle, int length, std::uint32_t word) {
  Decision decision;
  if (toggle) decision.Push(Click::Throttle);
  for (int i = 0; i < length; ++i) decision.Push(((word >> i) & 1) ? Click::Up : Click::Down);
  return decision;
}

void Apply(Race& car, Decision decision) {
  for (int i = 0; i < decision.length; ++i) car.Press(decision.At(i));
}

Outcome Play(const Plan& plan, double target) {
  Outcome outcome;
  Race car = Race::Started();
  for (const Decision& decision : plan.decisions) {
    Apply(car, decision);
    car.Tick();
    if (Reached(car, target)) {
      outcome.finished = true;
      break;
    }
    if (!car.Running()) break;
  }
  outcome.race_ticks = car.race_ticks;
  outcome.race_time = car.start.Race_Time;
  outcome.car = car;
  return outcome;
}

std::vector<Race> Trace(const Plan& plan, double target) {
  std::vector<Race> cars;
  Race car = Race::Started();
  for (const Decision& decision : plan.decisions) {
    Apply(car, decision);
    car.Tick();
    cars.push_back(car);
    if (Reached(car, target) || !car.Running()) break;
  }
  return cars;
}

double RaceTimeAfter(std::int32_t ticks) {
  double time = 0;
  for (std::int32_t i = 0; i < ticks; ++i) time = Stored(Ext(time) + kSixHundredths);
  return time;
}

}  // namespace Unit1::fastest
