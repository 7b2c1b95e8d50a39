#pragma once
// The six keys' mouse routing, as plain code: which key's press, click and
// release handlers run for a mouse event, from the hot areas' rectangles,
// their stacking and their availability alone.

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/layout.h"
#include "race/keys.h"

namespace Unit1 {

// The keys' controls on the handset window, index 0 is key 1.
inline constexpr std::array<std::string_view, kKeyCount> kHotAreaName = {
    "Image9", "Image10", "Image11", "Image13", "Image15", "Image17"};
inline constexpr std::array<std::string_view, kKeyCount> kLitPictureName = {
    "Image6", "Image7", "Image8", "Image12", "Image14", "Image16"};

// The rectangles of the named controls of the handset window.
constexpr std::array<ControlRect, kKeyCount> RectsOf(
    const std::array<std::string_view, kKeyCount>& names) {
  std::array<ControlRect, kKeyCount> rects{};
  for (int k = 0; k < kKeyCount; ++k) {
    const std::size_t i = IndexOf(kForm1Controls, names[k]);
    if (i == kForm1Controls.size()) throw "a key's control is missing from the handset's layout";
    rects[k] = kForm1Controls[i].rect;
  }
  return rects;
}

// Window client coordinates, index 0 is key 1.
inline constexpr std::array<ControlRect, kKeyCount> kHotAreaRect = RectsOf(kHotAreaName);
inline constexpr std::array<ControlRect, kKeyCount> kLitPictureRect = RectsOf(kLitPictureName);

// One of the keypad's controls: a key's lit picture or its hot area.
struct KeypadControl {
  enum class Part : std::uint8_t { LitPicture, HotArea };
  int key;  // 1 to 6
  Part part;
};

// The keypad's lit pictures and hot areas in the order the window creates
// them, later ones on top: the stacking decides which key a press in an
// overlap reaches.
inline constexpr std::array<KeypadControl, 2 * kKeyCount> kKeypadBottomToTop = [] {
  std::array<KeypadControl, 2 * kKeyCount> keypad{};
  int n = 0;
  for (const ControlLayout& control : kForm1Controls)
    for (int k = 0; k < kKeyCount; ++k) {
      if (control.name == kHotAreaName[k]) keypad.at(n++) = {k + 1, KeypadControl::Part::HotArea};
      if (control.name == kLitPictureName[k])
        keypad.at(n++) = {k + 1, KeypadControl::Part::LitPicture};
    }
  if (n != 2 * kKeyCount) throw "the handset's layout lacks a key's control";
  return keypad;
}();

// The hot areas from the top of the stacking down, as key numbers.
inline constexpr std::array<int, kKeyCount> kHotAreasTopFirst = [] {
  std::array<int, kKeyCount> keys{};
  int n = 0;
  for (auto it = kKeypadBottomToTop.rbegin(); it != kKeypadBottomToTop.rend(); ++it)
    if (it->part == KeypadControl::Part::HotArea) keys[n++] = it->key;
  return keys;
}();

struct Point {
  int x, y;
};
// The middle of key 1 to 6's hot area, where a player clicks it.
constexpr Point KeyCentre(int key) {
  assert(IsKey(key) && "key 1 to 6");
  const ControlRect& r = kHotAreaRect[key - 1];
  return {r.left + r.width / 2, r.top + r.height / 2};
}

enum class MouseButton : std::uint8_t { Left, Right, Middle };

struct MouseEvent {
  enum class Kind : std::uint8_t {
    Press,
    DoubleClick,  // a press that the platform reports as a double-click's second
    Release,
  };
  Kind kind;
  MouseButton button;
  int x, y;  // window client coordinates
};

// A player's click on key 1 to 6: a left press and release at its centre.
constexpr std::array<MouseEvent, 2> KeyClick(int key) {
  const Point at = KeyCentre(key);
  return {{{MouseEvent::Kind::Press, MouseButton::Left, at.x, at.y},
           {MouseEvent::Kind::Release, MouseButton::Left, at.x, at.y}}};
}

enum class KeyHandler : std::uint8_t { Press, Click, Release };

struct KeyCall {
  int key;  // 1 to 6
  KeyHandler handler;
  bool operator==(const KeyCall&) const = default;
};

// The topmost available hot area at (x, y): key 1 to 6, or 0 for none.
int KeyAt(int x, int y, const std::array<bool, kKeyCount>& available);

class KeypadRouter {
 public:
  // The handler calls for one event, in the order they must run. A left press
  // on a key captures the pointer for it until the left release.
  std::vector<KeyCall> Route(const MouseEvent& event, const std::array<bool, kKeyCount>& available);

  int CapturedKey() const { return captured_key_; }
  bool operator==(const KeypadRouter&) const = default;

 private:
  int captured_key_ = 0;
  bool captured_by_double_click_ = false;
};

}  // namespace Unit1
