#include "race/keys.h"

namespace Unit1 {

void KeyAvailability::SetAvailable(Window& form, int key, bool on) {
  available.at(key - 1) = on;
  form.SetEnabled(kHotArea.at(key - 1), on);
}

void KeyAvailability::OnStart(Window& form) {
  SetAvailable(form, 2, true);
  SetAvailable(form, 5, false);
}

void KeyAvailability::OnCountdownReached(Window& form) {
  for (int key : {4, 6, 1, 3}) SetAvailable(form, key, true);
}

void KeyAvailability::OnGearDown(Window& form, double gear) {
  if (gear == 0) SetAvailable(form, 1, false);
  SetAvailable(form, 3, true);
}

void KeyAvailability::OnGearUp(Window& form, double gear) {
  if (gear == 6) SetAvailable(form, 3, false);
  SetAvailable(form, 1, true);
}

void KeyAvailability::OnLaneChangeStarted(Window& form) {
  SetAvailable(form, 4, false);
  SetAvailable(form, 6, false);
}

void KeyAvailability::OnLaneChangeNinthStep(Window& form) {
  SetAvailable(form, 4, true);
  SetAvailable(form, 6, true);
}

void KeyAvailability::OnFinish(Window& form) {
  for (int key : {4, 6, 2, 1, 3}) SetAvailable(form, key, false);
}

}  // namespace Unit1
