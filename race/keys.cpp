/*
 * Switches the keys on and off as the race moves from start to finish. The gear handed in is the
 * one after the shift, so 0 or 6 turns off the key that would go further.
 */
#include "race/keys.h"

namespace Unit1 {

void KeyAvailability::OnStart() {
  SetAvailable(2, true);
  SetAvailable(5, false);
}

void KeyAvailability::OnCountdownReached() {
  for (int key : {4, 6, 1, 3}) SetAvailable(key, true);
}

void KeyAvailability::OnGearDown(double gear) {
  if (gear == 0) SetAvailable(1, false);
  SetAvailable(3, true);
}

void KeyAvailability::OnGearUp(double gear) {
  if (gear == 6) SetAvailable(3, false);
  SetAvailable(1, true);
}

void KeyAvailability::OnLaneChangeStarted() {
  SetAvailable(4, false);
  SetAvailable(6, false);
}

void KeyAvailability::OnLaneChangeNinthStep() {
  SetAvailable(4, true);
  SetAvailable(6, true);
}

// Key 5 is left out because OnStart already turned it off.
void KeyAvailability::OnFinish() {
  for (int key : {4, 6, 2, 1, 3}) SetAvailable(key, false);
}

}  // namespace Unit1
