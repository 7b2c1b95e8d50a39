#include "game/keypad.h"

namespace Unit1 {
int KeyAt(int x, int y, const std::array<bool, kKeyCount>& available) {
  for (int key : kHotAreasTopFirst)
    if (available[key - 1] && kHotAreaRect[key - 1].Contains(x, y)) return key;
  return 0;
}

std::vector<KeyCall> KeypadRouter::Route(const MouseEvent& event,
                                         const std::array<bool, kKeyCount>& available) {
  using Kind = MouseEvent::Kind;
  const bool left = event.button == MouseButton::Left;

  if (event.kind == Kind::Release) {
    if (!left) {
      // No capture for these buttons: whatever lies under the pointer now.
      const int key = KeyAt(event.x, event.y, available);
      if (key == 0) return {};
      return {{key, KeyHandler::Release}};
    }
    const int key = captured_key_;
    const bool clicks = !captured_by_double_click_;
    captured_key_ = 0;
    captured_by_double_click_ = false;
    if (key == 0) return {};
    std::vector<KeyCall> calls;
    if (clicks && kHotAreaRect[key - 1].Contains(event.x, event.y))
      calls.push_back({key, KeyHandler::Click});
    calls.push_back({key, KeyHandler::Release});
    return calls;
  }

  const int key = KeyAt(event.x, event.y, available);
  if (left) {
    // A press outside every key is taken by the handset picture, which holds
    // the pointer as well, so that release then reaches no key.
    captured_key_ = key;
    captured_by_double_click_ = event.kind == Kind::DoubleClick;
  }
  if (key == 0) return {};
  return {{key, KeyHandler::Press}};
}

}  // namespace Unit1
