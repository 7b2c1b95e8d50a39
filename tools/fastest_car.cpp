/*
 * Drives the game without a real clock, by calling its click and timer handlers directly. For each
 * decision Apply times every click with ClickTime and hands it to Press, then Tick runs the timer
 * once. Play and Trace repeat this from Car::Started; PlayableWith checks the click times alone.
 */
#include "tools/fastest_car.h"

#include <algorithm>

#include "race/numbers.h"

namespace Unit1::fastest {

// A tick that clears Race_On does not count as reaching the target, whatever the distance.
bool Reached(const Car& car, double target) {
  return car.game.start.Race_On && car.game.car.Dist >= target;
}

Car Car::Started() {
  Car car;
  car.game.FormCreate();
  car.game.Image15Click();
  return car;
}

// Gives the earliest allowed time, or -1 if none is left before the tick. With 60 ms ticks, ticks
// 9 and a 500 ms limit, a key pressed at 50 may go again at 550, but one pressed at 100 would need
// 600, the tick itself.
std::int64_t Car::ClickTime(Click key, int double_click_ms) const {
  const std::int64_t tick_at = std::int64_t{ticks + 1} * kTickMs;
  if (double_click_ms <= 0) return tick_at - kClickLead;
  // After the last tick's millisecond and before the next one's: a timer and
  // a click on the same millisecond come in no fixed order.
  const std::int64_t at = std::max({tick_at - kTickMs + 1, last_click_at,
                                    pressed_at[static_cast<int>(key) - 1] + double_click_ms});
  return at < tick_at ? at : -1;
}

bool Car::Press(Click key, std::int64_t at) {
  const int index = static_cast<int>(key) - 1;
  pressed_at[index] = at;
  last_click_at = at;
  // The time is stored first, so even a press on an unavailable key delays that key's next one.
  if (!game.display.keys.available[index]) return false;
  switch (key) {
    case Click::Down:
      game.Image9Click();
      break;
    case Click::Throttle:
      game.Image10Click();
      break;
    case Click::Up:
      game.Image11Click();
      break;
  }
  return true;
}

void Car::Tick() {
  if (!Running()) return;
  // Read before the timer changes the flags: a tick counts only if the race or countdown was
  // already on and Race_On is set afterwards.
  const bool racing = game.start.Race_On || game.start.Counting;
  game.Timer5Timer();
  ++ticks;
  if (racing && game.start.Race_On) ++race_ticks;
}

// Bits are read from the lowest up, after any throttle click: length 2 with word 2 gives down,
// then up.
Decision Decision::Of(bool toggle, int length, std::uint32_t word) {
  Decision decision;
  if (toggle) decision.Push(Click::Throttle);
  for (int i = 0; i < length; ++i) decision.Push(((word >> i) & 1) ? Click::Up : Click::Down);
  return decision;
}

// Each time is worked out just before its press, since it depends on the presses already made.
void Apply(Car& car, Decision decision, int double_click_ms) {
  for (int i = 0; i < decision.length; ++i)
    car.Press(decision.At(i), car.ClickTime(decision.At(i), double_click_ms));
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

// Mirrors the bookkeeping of Press and Tick without running the game, so ticks is advanced by
// hand.
bool PlayableWith(const Plan& plan, int double_click_ms) {
  Car car;  // only the press times matter
  for (const Decision& decision : plan.decisions) {
    for (int i = 0; i < decision.length; ++i) {
      const std::int64_t at = car.ClickTime(decision.At(i), double_click_ms);
      if (at < 0) return false;
      car.pressed_at[static_cast<int>(decision.At(i)) - 1] = at;
      car.last_click_at = at;
    }
    ++car.ticks;
  }
  return true;
}

// Adds step by step because every sum is stored; one multiplication could round differently.
double RaceTimeAfter(std::int32_t ticks) {
  double time = 0;
  for (std::int32_t i = 0; i < ticks; ++i) time = Stored(Ext(time) + kSixHundredths);
  return time;
}

}  // namespace Unit1::fastest
