#pragma once
// The keypad's keys 1 to 6 and every change of their availability. Each
// member function below is one row of the availability table; nothing else in
// the game makes a key available or unavailable.

#include <array>

#include "race/window.h"

namespace Unit1 {

inline constexpr int kKeyCount = 6;

// Index 0 is key 1. A key is available while its hot area is enabled.
inline constexpr std::array<Control, kKeyCount> kHotArea = {Control::Image9,  Control::Image10,
                                                            Control::Image11, Control::Image13,
                                                            Control::Image15, Control::Image17};
inline constexpr std::array<Control, kKeyCount> kLitPicture = {Control::Image6,  Control::Image7,
                                                               Control::Image8,  Control::Image12,
                                                               Control::Image14, Control::Image16};

// As the handset window is created: only the start key.
inline constexpr std::array<bool, kKeyCount> kAvailableAtCreation = {false, false, false,
                                                                     false, true,  false};

struct KeyAvailability {
  // The keypad's mouse routing reads this, so the game never asks the window.
  std::array<bool, kKeyCount> available = kAvailableAtCreation;

  // Key 1 to 6.
  void SetAvailable(Window& form, int key, bool on);

  // Key 5 clicked: key 2 on, then key 5 off.
  void OnStart(Window& form);
  // Countdown step with Countdown at 4 or more: keys 4, 6, 1 and 3 on.
  void OnCountdownReached(Window& form);
  // Key 1 clicked: key 1 off if the gear is now neutral; key 3 on every time.
  void OnGearDown(Window& form, double gear);
  // Key 3 clicked: key 3 off if the gear is now sixth; key 1 on every time.
  void OnGearUp(Window& form, double gear);
  // Key 4 or 6 clicked and a lane change begins: keys 4 and 6 off.
  void OnLaneChangeStarted(Window& form);
  // The ninth step of a lane change: keys 4 and 6 on.
  void OnLaneChangeNinthStep(Window& form);
  // The race step that reaches the finish: keys 4, 6, 2, 1 and 3 off.
  void OnFinish(Window& form);

  bool operator==(const KeyAvailability&) const = default;
};

}  // namespace Unit1
