#pragma once
// The controls and timers that the game writes to, each described once: its
// name on the handset window, how it looks when the window is created, and
// for a timer its interval and handler.

#include <array>
#include <string_view>

#include "game/game.h"
#include "race/window.h"

namespace Unit1 {

struct ControlInfo {
  Control control;
  std::string_view name;
  std::string_view text;  // labels and the distance box only
  bool visible;
  bool enabled;
  bool on_panel;  // a dashboard label inside Panel1, rather than on the window
};

inline constexpr std::array<ControlInfo, kControlCount> kControls = {{
    {Control::Image2, "Image2", "", true, true, false},
    {Control::Image3, "Image3", "", false, true, false},
    {Control::Image4, "Image4", "", false, true, false},
    {Control::Image6, "Image6", "", false, true, false},
    {Control::Image7, "Image7", "", false, true, false},
    {Control::Image8, "Image8", "", false, true, false},
    {Control::Image12, "Image12", "", false, true, false},
    {Control::Image14, "Image14", "", false, true, false},
    {Control::Image16, "Image16", "", false, true, false},
    {Control::Image9, "Image9", "", true, kAvailableAtCreation[0], false},
    {Control::Image10, "Image10", "", true, kAvailableAtCreation[1], false},
    {Control::Image11, "Image11", "", true, kAvailableAtCreation[2], false},
    {Control::Image13, "Image13", "", true, kAvailableAtCreation[3], false},
    {Control::Image15, "Image15", "", true, kAvailableAtCreation[4], false},
    {Control::Image17, "Image17", "", true, kAvailableAtCreation[5], false},
    {Control::Label1, "Label1", "0:0", true, true, true},
    {Control::Label2, "Label2", "0", true, true, true},
    {Control::Label5, "Label5", "", true, true, false},
    {Control::Label6, "Label6", "0", true, true, true},
    {Control::Label7, "Label7", "0 km/h", true, true, true},
    {Control::Label8, "Label8", "0", true, true, true},
    {Control::Edit4, "Edit4", "0", true, true, false},
}};

constexpr const ControlInfo& Info(Control control) {
  return kControls[static_cast<int>(control)];
}

// Row i of a table describes the enumerator of value i.
template <typename Table, typename Member>
constexpr bool InEnumOrder(const Table& table, Member member) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (static_cast<std::size_t>(table[i].*member) != i) return false;
  return true;
}
static_assert(InEnumOrder(kControls, &ControlInfo::control));

inline constexpr int kHeatPositionAtStart = 0;

struct TimerInfo {
  TimerId timer;
  std::string_view name;
  int interval_ms;
  void (Game::*handler)(Window&);
};

inline constexpr std::array<TimerInfo, kTimerCount> kTimers = {{
    {TimerId::Timer1, "Timer1", 5, &Game::Timer1Timer},
    {TimerId::Timer2, "Timer2", 5, &Game::Timer2Timer},
    {TimerId::Timer3, "Timer3", 1, &Game::Timer3Timer},
    {TimerId::Timer4, "Timer4", 1, &Game::Timer4Timer},
    {TimerId::Timer5, "Timer5", 60, &Game::Timer5Timer},
}};

constexpr const TimerInfo& Info(TimerId timer) {
  return kTimers[static_cast<int>(timer)];
}

static_assert(InEnumOrder(kTimers, &TimerInfo::timer));

// Runs the handler of the timer's event.
inline void RunTimer(Game& game, Window& form, TimerId timer) {
  (game.*Info(timer).handler)(form);
}

// Whether the timer's next event would change the game or write to its
// window. Its handler reads nothing but the game, so while the answer is no,
// only another event can make it yes: a window need not wake for the timer
// in between. Found by running the handler on a copy, so that it can never
// disagree with the handler.
bool TimerHasWork(const Game& game, TimerId timer);

}  // namespace Unit1
