#include "race/keys.h"

namespace Unit1::keys {

void SetAvailable(Window& form, int key, bool on) {
  Unit1::available.at(key - 1) = on;
  form.SetEnabled(kHotArea.at(key - 1), on);
}

void OnStart(Window& form) {
  SetAvailable(form, 2, true);
  SetAvailable(form, 5, false);
}

void OnCountdownReached(Window& form) {
  for (int key : {4, 6, 1, 3}) SetAvailable(form, key, true);
}

void OnGearDown(Window& form, double gear) {
  if (gear == 0) SetAvailable(form, 1, false);
  SetAvailable(form, 3, true);
}

void OnGearUp(Window& form, double gear) {
  if (gear == 6) SetAvailable(form, 3, false);
  SetAvailable(form, 1, true);
}

void OnLaneChangeStarted(Window& form) {
  SetAvailable(form, 4, false);
  SetAvailable(form, 6, false);
}

void OnLaneChangeNinthStep(Window& form) {
  SetAvailable(form, 4, true);
  SetAvailable(form, 6, true);
}

void OnFinish(Window& form) {
  for (int key : {4, 6, 2, 1, 3}) SetAvailable(form, key, false);
}

}  // namespace Unit1::keys
