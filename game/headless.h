#pragma once
// The whole game without a window, on a virtual clock that drives the five
// timers. Timer k fires at every multiple of its interval counted from its
// last start; within one millisecond mouse events come first, then Timer1 to
// Timer5.

#include <array>
#include <cstdint>
#include <functional>

#include "game/game.h"
#include "game/keypad.h"
#include "game/running_game.h"
#include "game/shown_frames.h"
#include "road/canvas.h"

namespace Unit1 {

class HeadlessGame {
 public:
  // A fresh start of the program: FormCreate with every timer started.
  HeadlessGame();
  // A game set up by other means, its running timers started at millisecond 0.
  explicit HeadlessGame(const Game& game);

  const Game& game() const { return running_.game(); }
  const Display& display() const { return game().display; }

  std::int64_t Now() const { return now_; }
  // Fires every timer event up to `ms` - 1 and makes `ms` the current
  // millisecond, whose timer events have not fired yet. Time never goes
  // back: `ms` is Now() or later.
  void AdvanceTo(std::int64_t ms);
  // Fires every timer event up to and including `ms`. Time never goes
  // back: `ms` is not before the last millisecond whose events have all
  // fired, Now() or the one before.
  void RunThrough(std::int64_t ms);
  // Whether the timer has an event at millisecond `ms`: switched on, and a
  // whole number of intervals after its last start.
  bool TimerDueAt(TimerId timer, std::int64_t ms) const;
  // The millisecond at which the timer was last started.
  std::int64_t TimerStartedAt(TimerId timer) const {
    return timer_started_at_[static_cast<int>(timer)];
  }

  // As a window does: a timer event whose handler would change nothing is
  // passed over. Off, every due event runs.
  bool rest_idle_timers = false;
  // Whether a timer that is switched on would change the game at its next
  // event. While none would, the game changes only with a mouse event.
  bool AnyTimerHasWork() const;
  // Called after every timer event's handler, when set.
  std::function<void(TimerId)> after_timer_event;
  // Called after every event, mouse or timer, with whose frames it painted.
  std::function<void(Painter)> after_event;
  // Called for every Timer5 event passed over at rest, with Now() at its
  // millisecond: the game is as that millisecond's other events left it,
  // which is as the race tick would have. Returns whether to go on: once it
  // returns false, the rest of that span at rest passes uncalled.
  std::function<bool()> after_rested_tick;
  // Timer5 events passed over at rest without a call of after_rested_tick.
  std::int64_t RestedTicksUncalled() const { return rested_ticks_uncalled_; }

  // Sets the game up by other means than events, for tests and tools.
  template <typename Change>
  void SetUp(Change change) {
    running_.SetUp(change);
  }

  void Mouse(const MouseEvent& event);
  // A left press and release at the centre of key 1 to 6.
  void ClickKey(int key);
  // Runs the handler of one timer event now.
  void Fire(TimerId timer);

  // The road canvas as the game painted it last.
  RoadCanvas RoadPicture() const;
  // Events of the timer passed over because they had no work.
  std::int64_t EventsPassedOver(TimerId timer) const {
    return passed_over_[static_cast<int>(timer)];
  }

 private:
  // Starts the period of every timer switched on since `before`.
  void NoteStarts(const std::array<bool, kTimerCount>& before);
  // While no timer has work nothing can change but by a mouse event, so
  // every event up to `ms` is passed over at once, counted by arithmetic:
  // the work does not grow with the span.
  void RestThrough(std::int64_t ms);
  // The timer's events due after `from` up to and including `to`.
  std::int64_t EventsDue(TimerId timer, std::int64_t from, std::int64_t to) const;

  RunningGame running_;
  std::int64_t now_ = 0;
  std::int64_t fired_through_ = 0;  // timer events of every millisecond up to here are done
  std::array<std::int64_t, kTimerCount> timer_started_at_{};
  std::array<std::int64_t, kTimerCount> passed_over_{};
  std::int64_t rested_ticks_uncalled_ = 0;
};

}  // namespace Unit1
