#include "tools/fastest/car.h"

#include "race/numbers.h"

namespace Unit1::fastest {

bool Reached(const Car& car, double target) {
  return car.game.start.Race_On && car.game.car.Dist >= target;
}

Car Car::Started() {
  Car car;
  Game game;
  game.FormCreate();
  game.Image15Click();
  car.game = {game.car, game.start, game.road, game.display.keys};
  return car;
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

bool Car::Press(Click key) {
  return fastest::Press(game.car, game.keys, key);
}

void Car::Tick() {
  if (!Running()) return;
  const bool racing = game.start.Race_On || game.start.Counting;
  RaceTick(game.car, game.start, game.road, game.keys);
  ++ticks;
  if (racing && game.start.Race_On) ++race_ticks;
}

Decision Decision::Of(bool toggle, int length, std::uint32_t word) {
  Decision decision;
  if (toggle) decision.Push(Click::Throttle);
  for (int i = 0; i < length; ++i) decision.Push(((word >> i) & 1) ? Click::Up : Click::Down);
  return decision;
}

void Apply(Car& car, Decision decision) {
  for (int i = 0; i < decision.length; ++i) car.Press(decision.At(i));
}

Outcome Play(const Plan& plan, double target) {
  Outcome outcome;
  Car car = Car::Started();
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
  outcome.race_time = car.game.start.Race_Time;
  outcome.car = car;
  return outcome;
}

std::vector<Car> Trace(const Plan& plan, double target) {
  std::vector<Car> cars;
  Car car = Car::Started();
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
