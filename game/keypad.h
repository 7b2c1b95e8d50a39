#pragma once
// The six keys' mouse routing, as plain code: which key's press, click and
// release handlers run for a mouse event, from the hot areas' rectangles,
// their stacking and their availability alone.

#include <array>
#include <cstdint>
#include <vector>

#include "race/keys.h"

namespace Unit1 {

struct KeyRect {
  int left, top, width, height;
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

// Window client coordinates, index 0 is key 1.
inline constexpr std::array<KeyRect, kKeyCount> kHotAreaRect = {{
    {17, 329, 59, 37},
    {74, 340, 60, 26},
    {133, 327, 56, 38},
    {18, 355, 58, 37},
    {77, 366, 56, 29},
    {132, 355, 57, 37},
}};
inline constexpr std::array<KeyRect, kKeyCount> kLitPictureRect = {{
    {16, 329, 59, 37},
    {74, 340, 60, 26},
    {133, 327, 56, 38},
    {18, 355, 58, 37},
    {77, 366, 56, 29},
    {132, 355, 57, 37},
}};

// One of the keypad's controls: a key's lit picture or its hot area.
struct KeypadControl {
  enum class Part : std::uint8_t { LitPicture, HotArea };
  int key;  // 1 to 6
  Part part;
};

// The keypad's lit pictures and hot areas in the order the window creates
// them, later ones on top: the stacking decides which key a press in an
// overlap reaches.
inline constexpr std::array<KeypadControl, 2 * kKeyCount> kKeypadBottomToTop = {{
    {2, KeypadControl::Part::LitPicture},  // Image7
    {3, KeypadControl::Part::LitPicture},  // Image8
    {2, KeypadControl::Part::HotArea},     // Image10
    {4, KeypadControl::Part::LitPicture},  // Image12
    {1, KeypadControl::Part::LitPicture},  // Image6
    {4, KeypadControl::Part::HotArea},     // Image13
    {1, KeypadControl::Part::HotArea},     // Image9
    {5, KeypadControl::Part::LitPicture},  // Image14
    {5, KeypadControl::Part::HotArea},     // Image15
    {6, KeypadControl::Part::LitPicture},  // Image16
    {6, KeypadControl::Part::HotArea},     // Image17
    {3, KeypadControl::Part::HotArea},     // Image11
}};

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
  const KeyRect& r = kHotAreaRect[key - 1];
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
