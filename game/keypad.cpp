#include "game/keypad.h"

namespace Unit1 {
namespace {

struct KeyHandlers {
  void (*press)(Window&);
  void (Game::*click)(Window&);
  void (*release)(Window&);
};

void ShowLit(Window& form, int key, bool lit) {
  form.SetVisible(kLitPicture[key - 1], lit);
}

}  // namespace

void Image9MouseDown(Window& form) {
  ShowLit(form, 1, true);
}
void Image9MouseUp(Window& form) {
  ShowLit(form, 1, false);
}
void Image10MouseDown(Window& form) {
  ShowLit(form, 2, true);
}
void Image10MouseUp(Window& form) {
  ShowLit(form, 2, false);
}
void Image11MouseDown(Window& form) {
  ShowLit(form, 3, true);
}
void Image11MouseUp(Window& form) {
  ShowLit(form, 3, false);
}
void Image13MouseDown(Window& form) {
  ShowLit(form, 4, true);
}
void Image13MouseUp(Window& form) {
  ShowLit(form, 4, false);
}
void Image15MouseDown(Window& form) {
  ShowLit(form, 5, true);
}
void Image15MouseUp(Window& form) {
  ShowLit(form, 5, false);
}
void Image17MouseDown(Window& form) {
  ShowLit(form, 6, true);
}
void Image17MouseUp(Window& form) {
  ShowLit(form, 6, false);
}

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
  static constexpr KeyHandlers kHandlers[kKeyCount] = {
      {Image9MouseDown, &Game::Image9Click, Image9MouseUp},
      {Image10MouseDown, &Game::Image10Click, Image10MouseUp},
      {Image11MouseDown, &Game::Image11Click, Image11MouseUp},
      {Image13MouseDown, &Game::Image13Click, Image13MouseUp},
      {Image15MouseDown, &Game::Image15Click, Image15MouseUp},
      {Image17MouseDown, &Game::Image17Click, Image17MouseUp},
  };
  const KeyHandlers& handlers = kHandlers[call.key - 1];
  switch (call.handler) {
    case KeyHandler::Press:
      return handlers.press(form);
    case KeyHandler::Click:
      return (game.*handlers.click)(form);
    case KeyHandler::Release:
      return handlers.release(form);
  }
}

void HandleMouse(Game& game, Window& form, KeypadRouter& router, const MouseEvent& event) {
  for (const KeyCall& call : router.Route(event, game.keys.available))
    RunKeyHandler(game, form, call);
}

}  // namespace Unit1
