#pragma once
// Scripted races on the virtual clock: the script language of racesim and the
// CSV it prints.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "game/headless.h"
#include "game/keypad.h"

namespace Unit1 {

struct ScriptAction {
  enum class Kind : std::uint8_t { Key, Mouse, Snap, End };
  std::int64_t ms = 0;
  int line = 0;  // in the script, from 1
  Kind kind = Kind::End;
  int key = 0;                    // Key
  std::vector<MouseEvent> mouse;  // Mouse: one press or release, or a click's pair
  std::string name;               // Snap
};

struct ScriptError {
  int line;  // 0 when the error belongs to no single line
  std::string message;
  // racesim's one line for it: "racesim: NAME:LINE: MESSAGE".
  std::string Describe(std::string_view script_name) const;
};

// Reads a whole script. `can_snap` tells whether snapshots have somewhere to go.
// Returns the actions, or the first error.
struct ParsedScript {
  std::vector<ScriptAction> actions;
  std::optional<ScriptError> error;
};
ParsedScript ParseScript(std::istream& in, bool can_snap);

// racesim writes a row every race tick, 60 ms, idle or not, so the virtual
// time a script spans bounds its output and its run: six hours, far beyond
// any race, is 360,000 rows and about a second.
inline constexpr std::int64_t kLongestScriptMs = 6LL * 60 * 60 * 1000;
// The error for a parsed script whose end lies past `longest_ms`, if it does.
std::optional<ScriptError> CheckScriptLength(const std::vector<ScriptAction>& actions,
                                             std::int64_t longest_ms);

// The script language written, as ParseScript reads it back.
//
// Actions made from what a player did: a click of key 1 to 6; a left click at
// a point; one mouse event. A script's double-click is the left button's: the
// second press of another button is routed as its press is, and is written
// as one.
ScriptAction KeyAction(std::int64_t ms, int key);
ScriptAction ClickAction(std::int64_t ms, int x, int y);
ScriptAction MouseAction(std::int64_t ms, const MouseEvent& event);
ScriptAction EndAction(std::int64_t ms);
// The action's line, without the line end.
std::string ScriptLine(const ScriptAction& action);

struct TimedMouseEvent {
  std::int64_t ms;
  MouseEvent event;
};
// A race's mouse events, in the order the game took them, as a whole script
// that replays it: `comment` as its first line, a line for every event up
// to `end`, then the end.
std::string WriteScript(std::string_view comment, std::span<const TimedMouseEvent> events,
                        std::int64_t end);

// The CSV header, without the line end.
std::string CsvHeader();
// The row of the game as it is now, without the line end: what a Timer5
// event writes once its handler has run.
std::string CsvRow(const HeadlessGame& run);

// Rows that go nowhere, for a play of which only the game after each is
// wanted.
class DiscardedRows : public std::ostream {
 public:
  // The stream only keeps the buffer's address until it writes.
  DiscardedRows() : std::ostream(&buffer_) {}

 private:
  struct Buffer : std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  } buffer_;
};

// Looks at a replay at moments of the virtual clock: a video's frames, a
// window's refreshes. Moment n is at millisecond Moment(n), n = 0, 1, 2, ...,
// increasing; Look sees the game once every event of that millisecond has
// run (the script's clicks, then the timers), for every moment before the
// script's end.
class Sampler {
 public:
  virtual ~Sampler() = default;
  // Once, on the fresh game, before the script's first action.
  virtual void Start(HeadlessGame& /*play*/) {}
  virtual std::int64_t Moment(std::int64_t n) const = 0;
  // Returns an empty string, or what went wrong, which stops the run.
  virtual std::string Look(HeadlessGame& play, std::int64_t n) = 0;
};

// Plays the script from a fresh start of the program, writing the header and
// one row per Timer5 event to `out` and the snapshots to `snap_dir`, and
// shows `after_tick`, when given, the game after each of those events, and
// `sampler`, when given, the game at its moments. Returns an empty string, or
// what went wrong while running: a snapshot, a row or a sample that could not
// be written, where the run stops.
std::string RunScript(const std::vector<ScriptAction>& actions, const std::string& snap_dir,
                      std::ostream& out,
                      const std::function<void(const HeadlessGame&)>& after_tick = {},
                      Sampler* sampler = nullptr);
// The same run for `after_tick` alone: its rows written nowhere, its
// snapshots, which change nothing in the race and have no folder, not taken.
std::string WatchScript(const std::vector<ScriptAction>& actions,
                        const std::function<void(const HeadlessGame&)>& after_tick);

}  // namespace Unit1
