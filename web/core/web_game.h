#pragma once
// The game as the web page plays it, and racesim's scripts for the page.
//
// The page drives a virtual clock of whole milliseconds; the game runs on
// it as HeadlessGame does, with each timer resting while its next event
// would change nothing, as the handset window lets it. A display refresh
// shows what the window's would: the road frame whose turn it is by the
// shown-frames rule, and each key lit until a refresh has shown it lit.
// Plain C++: the exported functions that the page calls are in exports.cpp.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/display_refresh.h"
#include "game/headless.h"
#include "road/canvas.h"
#include "tools/replay/script.h"
#include "tools/replay/splits.h"

namespace Unit1::web {

// What a script from outside the page may ask for: a link can carry any
// text, and no script may hang the page or hold memory without bound.
inline constexpr std::size_t kMaxScriptBytes = 64 * 1024;
inline constexpr std::size_t kMaxScriptActions = 4096;
inline constexpr std::int64_t kMaxScriptMs = 10 * 60 * 1000;

// The module's memory is fixed (32 MiB), so every buffer it keeps or hands
// out has a bound, and each is held at its full size from the start rather
// than grown, so that no mix of calls can fragment the heap past its room:
// rows recorded and not yet taken, and the rows last taken, 4 MiB each;
// a replay's rows, 4 MiB (a script of ten minutes writes at most 10,001
// rows, under 2 MiB); a script's JSON, about 1 MiB for 4096 actions; the
// script buffer and the three road pictures, 256 KiB; the stack, 5 MiB.
// The comparison (below): two courses of at most 10,001 race ticks each,
// about 1.3 MiB together; the chart's series, 512 KiB; the split table's
// JSON, 16 KiB.
// Rows past the bound of the recording are counted and dropped, so that a
// page that never takes them stays bounded.
//
// A replay to study (one at a time) keeps its script's actions and a copy
// of the game every 30 frames, about 4 KB each, reserved whole as it loads:
// the 1,201 copies of ten minutes are about 5 MiB.
inline constexpr std::size_t kMaxStoredRowBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxReplayBytes = 4 * 1024 * 1024;

class WebGame {
 public:
  // A fresh start of the program: FormCreate, every timer started at
  // millisecond 0, its first road frame waiting for the first refresh.
  // With `record_rows`, every Timer5 event, run or rested, leaves racesim's
  // row of the game after it, kept up to `row_bytes` until taken.
  explicit WebGame(bool record_rows, std::size_t row_bytes = kMaxStoredRowBytes);
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  const Game& game() const { return play_.game(); }
  const Display& display() const { return play_.display(); }
  std::int64_t Now() const { return play_.Now(); }

  // Every timer event before `ms`, then the event at `ms`. An `ms` before
  // the present is the present: time never goes back.
  void Mouse(std::int64_t ms, const MouseEvent& event);
  // Every timer event up to and including `ms`.
  void RunThrough(std::int64_t ms);

  // Whether a timer that is switched on would change the game at its next
  // event. While none would, the game changes only with a mouse event.
  bool HasWork() const { return play_.AnyTimerHasWork(); }
  // Whether the next refresh has something to show: a road frame painted
  // since the last one, or a key to darken.
  bool RefreshPending() const { return refresh_.Pending(); }
  // A display refresh: the road frame to show now, or none when the game
  // painted none since the last refresh.
  std::optional<RoadFrame> Refresh() { return refresh_.Refresh().frame; }
  // Keys 1 to 6 as the window shows them lit.
  const std::array<bool, kKeyCount>& LitShown() const { return refresh_.LitShown(); }

  // The rows recorded since the last call, each with its line end, into
  // `taken`, whose buffer the recording goes on in: taking rows allocates
  // nothing once both buffers have their size.
  void TakeRows(std::string& taken);
  // The rows recorded and not yet taken.
  std::string_view Rows() const { return rows_; }

  // The race played so far as a script that replays it: every mouse event
  // at the millisecond the game took it, up to `end`. None once the events
  // have outgrown what a script may hold, or for an `end` past its bound.
  std::optional<std::string> HandScript(std::int64_t end) const;
  std::int64_t RowsDropped() const { return rows_dropped_ + play_.RestedTicksUncalled(); }

  // Race ticks so far, as a course counts them: the Timer5 events after
  // which the race was on.
  std::int64_t RaceTicks() const { return race_ticks_; }

 private:
  // Records the row of the game as it is now; whether it was kept.
  bool Row();

  HeadlessGame play_;
  const bool record_rows_;
  const std::size_t row_bytes_;
  std::string rows_;
  std::int64_t rows_dropped_ = 0;
  std::vector<TimedMouseEvent> taken_;  // for the hand script, while it fits
  bool taken_too_many_ = false;
  std::int64_t race_ticks_ = 0;

  DisplayRefresh refresh_;
};

// A script read with racesim's own parser and held to the bounds above.
struct CheckedScript {
  std::vector<ScriptAction> actions;
  // racesim's one line for a bad script, "racesim: NAME:LINE: MESSAGE",
  // without its line end; empty for a good one.
  std::string error;
  int error_line = 0;
  std::string error_message;
};
// The `bytes` at `text`, read only within the bound; `snaps` allows 'snap'
// actions, as racesim's --snap-dir does.
CheckedScript ReadScript(std::string_view name, const char* text, std::size_t bytes, bool snaps);

// The actions as JSON for the page, each with the mouse events it sends.
std::string ScriptJson(const CheckedScript& script);

// Plays the script's actions as racesim does, on a WebGame: the CSV header
// and the rows, as racesim prints them. Snapshots are passed over.
// Into `out`, or the error's JSON if the rows would pass kMaxReplayBytes.
void ReplayRows(const std::vector<ScriptAction>& actions, std::string& out);

// What the handset shows, as a JSON object for the page: the game's display
// at millisecond `now`, with the keys lit as a refresh left them shown.
std::string DisplayJson(const Display& shown, const std::array<bool, kKeyCount>& lit_shown,
                        std::int64_t now, std::int64_t rows_dropped);
std::string DisplayJson(const WebGame& game);
// The same but for the clock and the count of road paints, which move on
// while nothing shown changes: alike exactly when two displays look alike.
std::string ShownJson(const WebGame& game);

// What a replay to study shows on its seek bar, as a JSON object: its end
// and its video's frames, each click's millisecond and key (null for a
// mouse event the script does not name as a key), and the milliseconds the race went on and was
// over (null where it never did).
std::string TransportJson(const std::vector<ScriptAction>& actions);

// The fixed geometry and bounds the page needs, as a JSON object.
std::string LayoutJson();

// The canvas as 8-bit RGBA, row by row: the window's colours, opaque.
void ToRgba(const RoadCanvas& canvas, std::uint8_t* rgba);

// ---- The comparison: a race against another, for the page's split table,
// its chart and the live delta of the race played by hand.

// A script of ten minutes runs 10,001 Timer5 events, so no course has more
// race ticks.
inline constexpr std::size_t kMaxCourseTicks = kMaxScriptMs / 60 + 1;
// Four numbers a tick, each held to at most ten characters with its comma.
inline constexpr std::size_t kMaxSeriesBytes = 512 * 1024;
static_assert(kMaxCourseTicks * 4 * 10 + 64 <= kMaxSeriesBytes);
inline constexpr std::size_t kMaxSplitsBytes = 16 * 1024;

// "The race" and "the other race", each kept from a script until replaced.
class Comparison {
 public:
  static constexpr int kRace = 0;
  static constexpr int kOther = 1;
  static bool Slot(int slot) { return slot == kRace || slot == kOther; }

  Comparison();
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;

  // The course of the script's race, as racesim plays it, kept in `slot`.
  void Keep(int slot, const std::vector<ScriptAction>& actions);
  const Course& course(int slot) const { return courses_[slot]; }

  // The course's race ticks, outcome and finish time, as JSON.
  std::string CourseJson(int slot) const;
  // The chart's series, per race tick: distance, speed, revolutions, heat.
  const std::string& SeriesJson(int slot);
  // The race against the other, every 100 m to the finish.
  const std::string& SplitsJson();
  // The game played on the page against the other race at its distance.
  std::string LiveJson(const WebGame& game) const;

 private:
  std::array<Course, 2> courses_;
  std::string series_, splits_;
};

}  // namespace Unit1::web
