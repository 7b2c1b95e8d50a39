/*
 * Runs the game on a virtual millisecond clock. RunThrough takes the milliseconds one by one and
 * fires the timers due; AdvanceTo fires only those before its target, so mouse events there can
 * come first. Between calls now_ is fired_through_ or one more. With rest_idle_timers on,
 * RestThrough jumps the remaining span once no timer has work.
 */
#include "game/headless.h"

#include <algorithm>
#include <cassert>

#include "game/timers.h"
#include "road/scene.h"

namespace Unit1 {

HeadlessGame::HeadlessGame() = default;

HeadlessGame::HeadlessGame(const Game& game) : running_(game) {}

RoadCanvas HeadlessGame::RoadPicture() const {
  RoadCanvas canvas;
  PaintRoad(display().road, canvas);
  return canvas;
}

void HeadlessGame::NoteStarts(const std::array<bool, kTimerCount>& before) {
  // Only a timer that was off before the event starts a new period; one that is on both before and
  // after keeps its rhythm.
  for (int k = 0; k < kTimerCount; ++k)
    if (display().timers[k] && !before[k]) timer_started_at_[k] = now_;
}

void HeadlessGame::Mouse(const MouseEvent& event) {
  const std::array<bool, kTimerCount> before = display().timers;
  running_.Run(event);
  NoteStarts(before);
  if (after_event) after_event(Painter::Mouse);
}

void HeadlessGame::Fire(TimerId timer) {
  const std::array<bool, kTimerCount> before = display().timers;
  running_.Run(timer);
  NoteStarts(before);
  if (after_timer_event) after_timer_event(timer);
  if (after_event) after_event(PainterOf(timer));
}

void HeadlessGame::AdvanceTo(std::int64_t ms) {
  assert(ms >= now_ && "time never goes back");
  if (ms > fired_through_ + 1) RunThrough(ms - 1);
  if (ms > now_) now_ = ms;
}

void HeadlessGame::RunThrough(std::int64_t ms) {
  assert(ms >= fired_through_ && "time never goes back");
  for (std::int64_t m = fired_through_ + 1; m <= ms; ++m) {
    if (rest_idle_timers && !AnyTimerHasWork()) return RestThrough(ms);
    now_ = m;
    for (int k = 0; k < kTimerCount; ++k) {
      const auto timer = static_cast<TimerId>(k);
      // Asked afresh for each timer, because an earlier handler in the same millisecond may have
      // stopped or started it; one started now is first due a full interval later.
      if (!TimerDueAt(timer, m)) continue;
      if (rest_idle_timers && !running_.HasWork(timer)) {
        ++passed_over_[k];
        if (timer == TimerId::Timer5 && after_rested_tick) after_rested_tick();
        continue;
      }
      Fire(timer);
    }
    fired_through_ = m;
  }
}

void HeadlessGame::RestThrough(std::int64_t ms) {
  const std::int64_t from = fired_through_;
  for (int k = 0; k < kTimerCount; ++k) {
    const auto timer = static_cast<TimerId>(k);
    std::int64_t due = EventsDue(timer, from, ms);
    if (timer == TimerId::Timer5 && after_rested_tick) {
      const std::int64_t interval = Info(timer).interval_ms;
      // The first race tick after `from`, then one every interval.
      const std::int64_t started = TimerStartedAt(timer);
      // Started at 100 with interval 60 and `from` at 230, 130 / 60 gives 2 whole periods, so tick
      // is 220 and the loop begins at 280.
      std::int64_t tick = started + (std::max(from, started) - started) / interval * interval;
      for (tick += interval; due > 0; tick += interval) {
        now_ = tick;
        ++passed_over_[k];
        --due;
        if (!after_rested_tick()) break;
      }
      // Ticks offered to the callback have already been taken off due, so only the rest is added
      // here and to passed_over_ below.
      rested_ticks_uncalled_ += due;
    }
    passed_over_[k] += due;
  }
  now_ = ms;
  fired_through_ = ms;
}

std::int64_t HeadlessGame::EventsDue(TimerId timer, std::int64_t from, std::int64_t to) const {
  if (!display().TimerOn(timer)) return 0;
  const std::int64_t started = TimerStartedAt(timer);
  const std::int64_t interval = Info(timer).interval_ms;
  // Events fall at started + interval, started + 2 interval, ...
  const auto since = [&](std::int64_t ms) { return ms <= started ? 0 : (ms - started) / interval; };
  // Started at 0 with interval 5, the span after 7 up to 20 holds 4 - 1 = 3 events: 10, 15 and 20.
  return since(to) - since(from);
}

bool HeadlessGame::AnyTimerHasWork() const {
  for (const TimerInfo& timer : kTimers)
    if (display().TimerOn(timer.timer) && running_.HasWork(timer.timer)) return true;
  return false;
}

bool HeadlessGame::TimerDueAt(TimerId timer, std::int64_t ms) const {
  const std::int64_t since = ms - TimerStartedAt(timer);
  return display().TimerOn(timer) && since > 0 && since % Info(timer).interval_ms == 0;
}

void HeadlessGame::ClickKey(int key) {
  for (const MouseEvent& event : KeyClick(key)) Mouse(event);
}

}  // namespace Unit1
