#include "game/headless.h"

#include "game/controls.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

std::string Name(Control control) {
  return std::string(Info(control).name);
}
std::string Name(TimerId timer) {
  return std::string(Info(timer).name);
}

}  // namespace

HeadlessWindow::HeadlessWindow()
    : backdrop_top_(kBackdropTopAtStart), heat_position_(kHeatPositionAtStart) {
  for (const ControlInfo& control : kControls) {
    const int i = Index(control.control);
    text_[i] = control.text;
    visible_[i] = control.visible;
    enabled_[i] = control.enabled;
  }
  timer_enabled_.fill(true);
}

void HeadlessWindow::Record(std::string line) {
  writes_.push_back(std::move(line));
}

void HeadlessWindow::SetText(Control control, std::string_view text) {
  text_[Index(control)] = text;
  if (recording_) Record(Name(control) + " = " + std::string(text));
}

void HeadlessWindow::SetVisible(Control control, bool visible) {
  visible_[Index(control)] = visible;
  if (recording_) Record(Name(control) + (visible ? " shown" : " hidden"));
}

void HeadlessWindow::SetEnabled(Control control, bool enabled) {
  enabled_[Index(control)] = enabled;
  if (recording_) Record(Name(control) + (enabled ? " on" : " off"));
}

void HeadlessWindow::SetTimerEnabled(TimerId timer, bool enabled) {
  if (enabled && !timer_enabled_[Index(timer)]) timer_started_at_[Index(timer)] = now;
  timer_enabled_[Index(timer)] = enabled;
  if (recording_) Record(Name(timer) + (enabled ? " on" : " off"));
}

void HeadlessWindow::SetBackdropTop(int top) {
  backdrop_top_ = top;
  if (recording_) Record("Image18.Top = " + std::to_string(top));
}

void HeadlessWindow::SetHeatPosition(int position) {
  heat_position_ = position;
  if (recording_) Record("ProgressBar1 = " + std::to_string(position));
}

void HeadlessWindow::RoadCanvasChanged() {
  ++canvas_changes_;
  if (recording_) Record("Image1 painted");
}

HeadlessGame::HeadlessGame() {
  game.FormCreate(form);
}

RoadCanvas HeadlessGame::RoadPicture() const {
  RoadCanvas canvas;
  PaintRoad(game.frame, canvas);
  return canvas;
}

void HeadlessGame::AdvanceTo(std::int64_t ms) {
  if (ms > fired_through_ + 1) RunThrough(ms - 1);
  if (ms > form.now) form.now = ms;
}

void HeadlessGame::RunThrough(std::int64_t ms) {
  for (std::int64_t m = fired_through_ + 1; m <= ms; ++m) {
    form.now = m;
    for (int k = 0; k < kTimerCount; ++k) {
      const auto timer = static_cast<TimerId>(k);
      if (!TimerDueAt(timer, m)) continue;
      Fire(timer);
      if (after_timer_event) after_timer_event(timer);
    }
    fired_through_ = m;
  }
}

bool HeadlessGame::TimerDueAt(TimerId timer, std::int64_t ms) const {
  const std::int64_t since = ms - form.TimerStartedAt(timer);
  return form.TimerEnabled(timer) && since > 0 && since % Info(timer).interval_ms == 0;
}

void HeadlessGame::ClickKey(int key) {
  const Point at = KeyCentre(key);
  Mouse({MouseEvent::Kind::Press, MouseButton::Left, at.x, at.y});
  Mouse({MouseEvent::Kind::Release, MouseButton::Left, at.x, at.y});
}

}  // namespace Unit1
