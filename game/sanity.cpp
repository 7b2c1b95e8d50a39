#include "game/sanity.h"

#ifndef NDEBUG

#include <algorithm>
#include <cassert>

#include "race/race_car.h"

namespace Unit1 {

void AssertSane(const Game& game) {
  const RaceCar& car = game.car;
  const Start& start = game.start;
  const KeyAvailability& keys = game.display.keys;

  assert(game.road.Lane >= 1 && game.road.Lane <= 4 && "Lane 1 to 4");
  assert(game.road.Lane_Shift >= -11 && game.road.Lane_Shift <= 11 && "Lane_Shift -11 to 11");
  assert(car.Gear >= 0 && car.Gear <= kTopGear && car.Gear == static_cast<int>(car.Gear) &&
         "Gear a whole number from 0 to 6");

  const bool finished = car.Dist >= kRaceMetres;
  switch (game.display.phase) {
    case RacePhase::NotStarted:
      assert(!start.Counting && !start.Race_On && "not started: nothing armed");
      break;
    case RacePhase::Counting:
      assert(start.Counting && !start.Race_On && "counting: armed, the race not on");
      break;
    case RacePhase::Racing:
      assert(start.Race_On && !finished && !car.Engine_Blown &&
             "racing: on, short of the finish, the engine whole");
      break;
    case RacePhase::Finished:
      assert(start.Race_On && finished && !car.Engine_Blown && "finished: on, at the finish");
      break;
    case RacePhase::Blown:
      assert(start.Race_On && car.Engine_Blown && "blown: on, the engine blown");
      assert(std::none_of(game.display.timers.begin(), game.display.timers.end(),
                          [](bool on) { return on; }) &&
             "no timer after a blown engine");
      break;
  }

  // Every change of availability takes the lane keys together.
  assert(keys[4] == keys[6] && "keys 4 and 6 available together");
  // Key 1 goes off only where a gear down reaches neutral, and on again with
  // every gear up.
  assert((keys[1] || car.Gear == 0) && "key 1 off in neutral only");
  if (!start.Race_On) {
    // Before the start and through the countdown the car stands in neutral
    // in the first lane, and only the start or the throttle key is there.
    assert(car.Gear == 0 && game.road.Lane == 1 && game.road.Lane_Shift == 0 &&
           "the car stands in neutral in lane 1 until the race is on");
    const std::array<bool, kKeyCount> counting = {false, true, false, false, false, false};
    if (start.Counting)
      assert(keys.available == counting && "counting: key 2 only");
    else
      assert(keys.available == kAvailableAtCreation && "before the start: key 5 only");
    return;
  }
  assert(!keys[5] && "key 5 once only");
  if (!finished) {
    assert(keys[2] && "key 2 until the finish");
    // Key 3 goes off only where a gear up reaches sixth, and on again with
    // every gear down, until the finish takes it.
    assert((keys[3] || car.Gear == kTopGear) && "key 3 off in sixth gear only");
  } else {
    assert(!keys[2] && "key 2 gone at the finish");
  }
}

}  // namespace Unit1

#endif
