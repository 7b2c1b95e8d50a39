/*
 * Runs the game without a display: a window that only stores what is set on its controls, and a
 * virtual clock that goes forward one millisecond at a time. AdvanceTo and RunThrough move the
 * clock and run the handlers of the timers that are due, handing them the window to work on. Each
 * setter stores its value and passes a line to Record. The window's `now` ties the two halves
 * together: RunThrough sets it before a handler runs, and SetTimerEnabled reads it to restart a
 * timer's count.
 */
#include "tools/headless.h"

#include "game/controls.h"
#include "game/tick.h"
#include "road/animations.h"

namespace Unit1 {

const char* ControlName(Control control) {
  // Indexed by the enum's value, so the order must stay that of Control; it is not numeric, as
  // Image9 follows Image16.
  static constexpr const char* kNames[kControlCount] = {
      "Image2",  "Image3", "Image4",  "Image6",  "Image7",  "Image8",  "Image12", "Image14",
      "Image16", "Image9", "Image10", "Image11", "Image13", "Image15", "Image17", "Label1",
      "Label2",  "Label5", "Label6",  "Label7",  "Label8",  "Edit4"};
  return kNames[static_cast<int>(control)];
}

const char* TimerName(TimerId timer) {
  static constexpr const char* kNames[kTimerCount] = {"Timer1", "Timer2", "Timer3", "Timer4",
                                                      "Timer5"};
  return kNames[static_cast<int>(timer)];
}

HeadlessWindow::HeadlessWindow()
    : backdrop_top_(kBackdropTopAtStart), heat_position_(kHeatPositionAtStart) {
  for (int i = 0; i < kControlCount; ++i) {
    const ControlAtStart look = AtStart(static_cast<Control>(i));
    text_[i] = look.text;
    visible_[i] = look.visible;
    enabled_[i] = look.enabled;
  }
  timer_enabled_.fill(true);
}

void HeadlessWindow::Record(std::string line) {
  if (recording_) writes_.push_back(std::move(line));
}

void HeadlessWindow::SetText(Control control, std::string_view text) {
  text_[Index(control)] = text;
  Record(std::string(ControlName(control)) + " = " + std::string(text));
}

void HeadlessWindow::SetVisible(Control control, bool visible) {
  visible_[Index(control)] = visible;
  Record(std::string(ControlName(control)) + (visible ? " shown" : " hidden"));
}

void HeadlessWindow::SetEnabled(Control control, bool enabled) {
  enabled_[Index(control)] = enabled;
  Record(std::string(ControlName(control)) + (enabled ? " on" : " off"));
}

void HeadlessWindow::SetTimerEnabled(TimerId timer, bool enabled) {
  // Only a change from off to on restarts the count, so this must look at the old state before the
  // next line replaces it. With an interval of 60 ms, a timer turned on at 130 is next due at 190;
  // turning on a running timer leaves its beat alone.
  if (enabled && !timer_enabled_[Index(timer)]) timer_started_at_[Index(timer)] = now;
  timer_enabled_[Index(timer)] = enabled;
  Record(std::string(TimerName(timer)) + (enabled ? " on" : " off"));
}

void HeadlessWindow::SetBackdropTop(int top) {
  backdrop_top_ = top;
  Record("Image18.Top = " + std::to_string(top));
}

void HeadlessWindow::SetHeatPosition(int position) {
  heat_position_ = position;
  Record("ProgressBar1 = " + std::to_string(position));
}

void HeadlessWindow::RoadCanvasChanged() {
  ++canvas_changes_;
  Record("Image1 painted");
}

void RunTimerHandler(Window& form, TimerId timer) {
  switch (timer) {
    case TimerId::Timer1:
      return Timer1Timer(form);
    case TimerId::Timer2:
      return Timer2Timer(form);
    case TimerId::Timer3:
      return Timer3Timer(form);
    case TimerId::Timer4:
      return Timer4Timer(form);
    case TimerId::Timer5:
      return Timer5Timer(form);
  }
}

HeadlessGame::HeadlessGame() {
  ResetProgram();
  FormCreate(form);
}

void HeadlessGame::AdvanceTo(std::int64_t ms) {
  // Stops the timers one millisecond short, so that what the caller does at `ms` comes before the
  // timers of that millisecond. With 99 fired through, AdvanceTo(150) runs 100 to 149 and leaves
  // 150 to a later run.
  if (ms > fired_through_ + 1) RunThrough(ms - 1);
  if (ms > form.now) form.now = ms;
}

void HeadlessGame::RunThrough(std::int64_t ms) {
  // Starts after the last millisecond done, so none is run twice and an earlier `ms` does nothing.
  for (std::int64_t m = fired_through_ + 1; m <= ms; ++m) {
    form.now = m;
    for (int k = 0; k < kTimerCount; ++k) {
      const auto timer = static_cast<TimerId>(k);
      const std::int64_t since = m - form.TimerStartedAt(timer);
      // Checked just before each timer's turn, so a handler can still turn off a later timer in
      // the same millisecond. A timer started at this very moment has `since` 0, which the
      // remainder alone would let through.
      if (!form.TimerEnabled(timer) || since <= 0 || since % kTimerInterval[k] != 0) continue;
      RunTimerHandler(form, timer);
      if (after_timer_event) after_timer_event(timer);
    }
    fired_through_ = m;
  }
}

void HeadlessGame::ClickKey(int key) {
  // Keys count from 1, the table from 0.
  const KeyRect& r = kHotAreaRect.at(key - 1);
  const int x = r.left + r.width / 2;
  const int y = r.top + r.height / 2;
  Mouse({MouseEvent::Kind::Press, MouseButton::Left, x, y});
  Mouse({MouseEvent::Kind::Release, MouseButton::Left, x, y});
}

}  // namespace Unit1
