#include "game/keypad.h"

#include <string_view>

namespace Unit1 {
namespace {

// Each key's handlers by their names on the handset window. Every press
// handler lights the key's picture and every release handler darkens it;
// the click runs the key's action.
struct KeyHandlers {
  std::string_view press;
  void (Game::*click)(Window&);
  std::string_view release;
};
constexpr KeyHandlers kHandlers[kKeyCount] = {
    {"Image9MouseDown", &Game::Image9Click, "Image9MouseUp"},     // key 1, gear down
    {"Image10MouseDown", &Game::Image10Click, "Image10MouseUp"},  // key 2, throttle
    {"Image11MouseDown", &Game::Image11Click, "Image11MouseUp"},  // key 3, gear up
    {"Image13MouseDown", &Game::Image13Click, "Image13MouseUp"},  // key 4, lane left
    {"Image15MouseDown", &Game::Image15Click, "Image15MouseUp"},  // key 5, start
    {"Image17MouseDown", &Game::Image17Click, "Image17MouseUp"},  // key 6, lane right
};

void ShowLit(Window& form, int key, bool lit) {
  form.SetVisible(kLitPicture[key - 1], lit);
}

}  // namespace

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

void RunKeyHandler(Game& game, Window& form, KeyCall call) {
  const KeyHandlers& handlers = kHandlers[call.key - 1];
  switch (call.handler) {
    case KeyHandler::Press:
      return ShowLit(form, call.key, true);
    case KeyHandler::Click:
      return (game.*handlers.click)(form);
    case KeyHandler::Release:
      return ShowLit(form, call.key, false);
  }
}

void HandleMouse(Game& game, Window& form, KeypadRouter& router, const MouseEvent& event) {
  for (const KeyCall& call : router.Route(event, game.keys.available))
    RunKeyHandler(game, form, call);
}

}  // namespace Unit1
