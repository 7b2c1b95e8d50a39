#pragma once
// The whole game without a window: a window stand-in that records every
// write, and a virtual clock that drives the five timers. Timer k fires at
// every multiple of its interval counted from its last start; within one
// millisecond mouse events come first, then Timer1 to Timer5.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/controls.h"
#include "game/game.h"
#include "game/keypad.h"
#include "race/window.h"
#include "road/canvas.h"

namespace Unit1 {

class HeadlessWindow : public Window {
 public:
  HeadlessWindow();  // every control as the handset window creates it

  void SetText(Control control, std::string_view text) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetTimerEnabled(TimerId timer, bool enabled) override;
  void SetBackdropTop(int top) override;
  void SetHeatPosition(int position) override;
  void RoadCanvasChanged() override;

  const std::string& Text(Control control) const { return text_[Index(control)]; }
  bool Visible(Control control) const { return visible_[Index(control)]; }
  bool Enabled(Control control) const { return enabled_[Index(control)]; }
  bool TimerEnabled(TimerId timer) const { return timer_enabled_[Index(timer)]; }
  // The millisecond at which the timer was last started.
  std::int64_t TimerStartedAt(TimerId timer) const { return timer_started_at_[Index(timer)]; }
  int BackdropTop() const { return backdrop_top_; }
  int HeatPosition() const { return heat_position_; }
  std::int64_t CanvasChanges() const { return canvas_changes_; }

  // Every write in order, one readable line each ("Label7 = 0 km/h").
  const std::vector<std::string>& Writes() const { return writes_; }
  void RecordWrites(bool on) { recording_ = on; }
  void ClearWrites() { writes_.clear(); }

  // The current virtual millisecond; timers started now count from it.
  std::int64_t now = 0;

 private:
  static int Index(Control control) { return static_cast<int>(control); }
  static int Index(TimerId timer) { return static_cast<int>(timer); }
  void Record(std::string line);

  std::array<std::string, kControlCount> text_;
  std::array<bool, kControlCount> visible_{};
  std::array<bool, kControlCount> enabled_{};
  std::array<bool, kTimerCount> timer_enabled_{};
  std::array<std::int64_t, kTimerCount> timer_started_at_{};
  int backdrop_top_;
  int heat_position_;
  std::int64_t canvas_changes_ = 0;
  bool recording_ = false;
  std::vector<std::string> writes_;
};

class HeadlessGame {
 public:
  // A fresh start of the program: the window with its controls, FormCreate.
  HeadlessGame();

  Game game;
  HeadlessWindow form;
  KeypadRouter router;

  std::int64_t Now() const { return form.now; }
  // Fires every timer event up to `ms` - 1 and makes `ms` the current
  // millisecond, whose timer events have not fired yet. Time never goes back.
  void AdvanceTo(std::int64_t ms);
  // Fires every timer event up to and including `ms`.
  void RunThrough(std::int64_t ms);
  // Whether the timer has an event at millisecond `ms`: switched on, and a
  // whole number of intervals after its last start.
  bool TimerDueAt(TimerId timer, std::int64_t ms) const;
  // Called after every timer event's handler, when set.
  std::function<void(TimerId)> after_timer_event;

  void Mouse(const MouseEvent& event) { HandleMouse(game, form, router, event); }
  // A left press and release at the centre of key 1 to 6.
  void ClickKey(int key);
  // Runs the handler of one timer event now.
  void Fire(TimerId timer) { RunTimer(game, form, timer); }

  // The road canvas as the window would show it now.
  RoadCanvas RoadPicture() const;

 private:
  std::int64_t fired_through_ = 0;  // timer events of every millisecond up to here are done
};

}  // namespace Unit1
