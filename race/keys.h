#pragma once
// The keypad's keys 1 to 6 and every change of their availability. Each
// member function below is one row of the availability table; nothing else in
// the game makes a key available or unavailable.

#include <array>

namespace Unit1 {

inline constexpr int kKeyCount = 6;

// Whether `key` is one of keys 1 to 6.
constexpr bool IsKey(int key) {
  return key >= 1 && key <= kKeyCount;
}

// As the handset window is created: only the start key.
inline constexpr std::array<bool, kKeyCount> kAvailableAtCreation = {false, false, false,
                                                                     false, true,  false};

// Index 0 is key 1. A key is available while its hot area (Image9, Image10,
// Image11, Image13, Image15, Image17) is enabled.
struct KeyAvailability {
  std::array<bool, kKeyCount> available = kAvailableAtCreation;

  bool operator[](int key) const { return available.at(key - 1); }
  // Key 1 to 6.
  void SetAvailable(int key, bool on) { available.at(key - 1) = on; }

  // Key 5 clicked: key 2 on, then key 5 off.
  void OnStart();
  // Countdown step with Countdown at 4 or more: keys 4, 6, 1 and 3 on.
  void OnCountdownReached();
  // Key 1 clicked: key 1 off if the gear is now neutral; key 3 on every time.
  void OnGearDown(double gear);
  // Key 3 clicked: key 3 off if the gear is now sixth; key 1 on every time.
  void OnGearUp(double gear);
  // Key 4 or 6 clicked and a lane change begins: keys 4 and 6 off.
  void OnLaneChangeStarted();
  // The ninth step of a lane change: keys 4 and 6 on.
  void OnLaneChangeNinthStep();
  // The race step that reaches the finish: keys 4, 6, 2, 1 and 3 off.
  void OnFinish();

  bool operator==(const KeyAvailability&) const = default;
};

}  // namespace Unit1
