#pragma once
// The six keys' mouse routing, as plain code: which key's press, click and
// release handlers run for a mouse event, from the hot areas' rectangles,
// their stacking and their availability alone.

#include <array>
#include <cstdint>
#include <vector>

#include "race/keys.h"
#include "race/window.h"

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
// The hot areas from the top of the stacking down.
inline constexpr std::array<int, kKeyCount> kHotAreasTopFirst = {3, 6, 5, 1, 4, 2};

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

 private:
  int captured_key_ = 0;
  bool captured_by_double_click_ = false;
};

// The keys' handlers by their names on the window.
void Image9MouseDown(Window& form);
void Image9MouseUp(Window& form);
void Image10MouseDown(Window& form);
void Image10MouseUp(Window& form);
void Image11MouseDown(Window& form);
void Image11MouseUp(Window& form);
void Image13MouseDown(Window& form);
void Image13MouseUp(Window& form);
void Image15MouseDown(Window& form);
void Image15MouseUp(Window& form);
void Image17MouseDown(Window& form);
void Image17MouseUp(Window& form);

// Runs one handler of one key.
void RunKeyHandler(Window& form, KeyCall call);

// Routes the event by the keys' availability now and runs what it calls for.
void HandleMouse(Window& form, KeypadRouter& router, const MouseEvent& event);

}  // namespace Unit1
