/*
 * Turns race scripts into timed actions and back, and replays such actions on a headless game.
 * ParseScript splits each line into words and hands them to ParseAction; the first error empties
 * the list, so a caller gets a whole script or none. RunScript then prints the header, hangs the
 * row output on the game's timer events and lets PlayActions drive the clock from action to
 * action. Replaying and the length check both rely on times that do not go back, which ParseScript
 * enforces. Failures travel as message texts, with "" for success.
 */
#include "tools/replay/script.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "game/headless.h"
#include "road/png.h"

namespace Unit1 {
namespace {

// Any run of blanks or tabs separates two words, and a blank line gives an empty list, which
// ParseScript skips.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The whole word must be the number: for "12x" from_chars stops at the x, so result.ptr is not the
// end and the answer is false. By then `value` may already hold 12, so it counts only on true. A
// leading '+' and a number too large for Int fail too.
template <typename Int>
bool ParseInt(const std::string& text, Int& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc{} && result.ptr == end;
}

std::optional<MouseButton> ParseButton(const std::string& word) {
  if (word == "left") return MouseButton::Left;
  if (word == "right") return MouseButton::Right;
  if (word == "middle") return MouseButton::Middle;
  return std::nullopt;
}

// Snapshot names become file names inside the snapshot folder, so they may
// not name anything outside it.
bool IsSafeName(const std::string& name) {
  // Ruling out a leading dot excludes "." and ".."; the slash is excluded by the character test
  // below.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name) {
    // Plain ASCII ranges, so the locale has no say and the bytes of an accented letter are
    // refused.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Parses one line's action after its time; returns an error message or "".
std::string ParseAction(const std::vector<std::string>& words, bool can_snap,
                        ScriptAction& action) {
  const std::string& verb = words[1];
  // Unsigned, so it would wrap round with fewer than two words; ParseScript checks that before it
  // calls.
  const std::size_t args = words.size() - 2;
  if (verb == "end") {
    if (args != 0) return "'end' takes nothing after it";
    action.kind = ScriptAction::Kind::End;
    return "";
  }
  if (verb == "key") {
    // The count is tested first, as words[2] exists only when there is an argument. The key may
    // already be set when this fails, but the caller then drops the action.
    if (args != 1 || !ParseInt(words[2], action.key) || action.key < 1 || action.key > 6)
      return "'key' takes a key number from 1 to 6";
    action.kind = ScriptAction::Kind::Key;
    return "";
  }
  if (verb == "snap") {
    if (args != 1) return "'snap' takes one name";
    if (!can_snap) return "'snap' needs --snap-dir";
    if (!IsSafeName(words[2]))
      return "snapshot name '" + words[2] +
             "' must be letters, digits, '.', '-' or '_', not starting with '.'";
    action.kind = ScriptAction::Kind::Snap;
    action.name = words[2];
    return "";
  }
  const bool press = verb == "press", release = verb == "release";
  const bool dblclick = verb == "dblclick", click = verb == "click";
  if (!press && !release && !dblclick && !click) return "unknown action '" + verb + "'";
  // Only press and release may name a button; click and dblclick are the left button's and stop at
  // X and Y.
  const std::size_t most = (press || release) ? 3 : 2;
  int x = 0, y = 0;
  // The lower bound has to come before the parsing, which reads words[2] and words[3]. Negative
  // coordinates pass.
  if (args < 2 || args > most || !ParseInt(words[2], x) || !ParseInt(words[3], y))
    return "'" + verb + "' takes X and Y in whole pixels" + (most == 3 ? ", then a button" : "");
  MouseButton button = MouseButton::Left;
  if (args == 3) {
    const auto parsed = ParseButton(words[4]);
    if (!parsed) return "unknown button '" + words[4] + "': left, right or middle";
    button = *parsed;
  }
  using MouseKind = MouseEvent::Kind;
  action.kind = ScriptAction::Kind::Mouse;
  if (press) action.mouse = {{MouseKind::Press, button, x, y}};
  if (release) action.mouse = {{MouseKind::Release, button, x, y}};
  if (dblclick) action.mouse = {{MouseKind::DoubleClick, MouseButton::Left, x, y}};
  // A click is one action with two events in the same millisecond; ScriptLine knows it again by
  // that count of two.
  if (click)
    action.mouse = {{MouseKind::Press, MouseButton::Left, x, y},
                    {MouseKind::Release, MouseButton::Left, x, y}};
  return "";
}

const char* Flag(bool value) {
  return value ? "1" : "0";
}

std::string Double(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::string ThrottleText(char throttle) {
  if (throttle == kThrottleUntouched) return "NUL";
  return std::string(1, throttle);
}

// Texts never hold commas or quotes in play; quote one that does all the same.
std::string CsvText(const std::string& text) {
  // A quote inside is doubled and the whole put in quotes, so a"b goes out as "a""b".
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

// The fields must stand in the order of the names in CsvHeader, 31 in each. Nothing checks the two
// against each other, so a new column goes into both at the same place.
std::string CsvRow(const HeadlessGame& run) {
  const Game& game = run.game();
  const Display& shown = game.display;
  std::string keys, timers;
  // Keys count from 1, so the first digit is key 1's. The flags are joined into one field of 0s
  // and 1s, whose leading zeros are lost if a reader takes it for a number.
  for (int key = 1; key <= kKeyCount; ++key) keys += Flag(shown.keys[key]);
  for (bool on : shown.timers) timers += Flag(on);
  const std::string cars = std::string(Flag(shown.Image2_Visible)) + Flag(shown.Image3_Visible) +
                           Flag(shown.Image4_Visible);
  const std::string fields[] = {
      std::to_string(run.Now()),
      Flag(game.start.Counting),
      Flag(game.start.Race_On),
      Flag(game.start.Finish_Near),
      Double(game.start.Countdown),
      Double(game.car.Speed),
      Double(game.car.Gear),
      Double(game.car.Rpm),
      Double(game.car.Dist),
      std::to_string(game.car.Heat),
      Double(game.start.Race_Time),
      ThrottleText(game.car.Throttle),
      std::to_string(game.road.Lane),
      std::to_string(game.road.Lane_Shift),
      CsvText(shown.Label1.Str()),
      CsvText(shown.Label2.Str()),
      CsvText(shown.Label5.Str()),
      CsvText(shown.Label6.Str()),
      Flag(shown.Label6_Visible),
      CsvText(shown.Label7.Str()),
      CsvText(shown.Label8.Str()),
      CsvText(shown.Edit4.Str()),
      std::to_string(shown.ProgressBar1_Position),
      std::to_string(shown.Image18_Top),
      keys,
      timers,
      cars,
      Double(game.road.Start_Line.Z1),
      Double(game.road.Finish_Line.Z1),
      Double(game.road.Centre_Line.Z1),
      Double(game.road.Left_Edge.X1),
  };
  std::string row;
  for (const std::string& field : fields) {
    // An empty row marks the first field. That works because the first field is the time, which is
    // never empty; a later empty text still gets its comma.
    if (!row.empty()) row += ',';
    row += field;
  }
  return row;
}

ScriptAction KeyAction(std::int64_t ms, int key) {
  assert(key >= 1 && key <= kKeyCount);
  ScriptAction action;
  action.ms = ms;
  action.kind = ScriptAction::Kind::Key;
  action.key = key;
  return action;
}

// Builds the same pair of events as ParseAction does for "click", so it is written back as a
// single click line.
ScriptAction ClickAction(std::int64_t ms, int x, int y) {
  ScriptAction action;
  action.ms = ms;
  action.kind = ScriptAction::Kind::Mouse;
  action.mouse = {{MouseEvent::Kind::Press, MouseButton::Left, x, y},
                  {MouseEvent::Kind::Release, MouseButton::Left, x, y}};
  return action;
}

ScriptAction MouseAction(std::int64_t ms, const MouseEvent& event) {
  ScriptAction action;
  action.ms = ms;
  action.kind = ScriptAction::Kind::Mouse;
  action.mouse = {event};
  // A script's dblclick has no button and means the left one, so another button's double click is
  // kept as a press: a right one at 5, 7 is written as "press 5 7 right".
  if (event.kind == MouseEvent::Kind::DoubleClick && event.button != MouseButton::Left)
    action.mouse[0].kind = MouseEvent::Kind::Press;
  return action;
}

ScriptAction EndAction(std::int64_t ms) {
  ScriptAction action;
  action.ms = ms;
  action.kind = ScriptAction::Kind::End;
  return action;
}

// The reverse of ParseAction: what it writes parses back to the same action, given a valid key or
// snapshot name. A mouse action must hold at least one event, as front() is read unchecked.
std::string ScriptLine(const ScriptAction& action) {
  const std::string at = std::to_string(action.ms) + " ";
  switch (action.kind) {
    case ScriptAction::Kind::Key:
      return at + "key " + std::to_string(action.key);
    case ScriptAction::Kind::Snap:
      return at + "snap " + action.name;
    case ScriptAction::Kind::End:
      return at + "end";
    case ScriptAction::Kind::Mouse:
      break;
  }
  const MouseEvent& first = action.mouse.front();
  const std::string point = std::to_string(first.x) + " " + std::to_string(first.y);
  // Two events are a click's pair, the only pair a line holds.
  if (action.mouse.size() == 2) return at + "click " + point;
  using Kind = MouseEvent::Kind;
  assert(first.kind != Kind::DoubleClick || first.button == MouseButton::Left);
  const char* verb = first.kind == Kind::Press     ? "press"
                     : first.kind == Kind::Release ? "release"
                                                   : "dblclick";
  // ParseAction takes a missing button as left, so only the other two are written.
  const char* button = first.kind == Kind::DoubleClick || first.button == MouseButton::Left ? ""
                       : first.button == MouseButton::Right ? " right"
                                                            : " middle";
  return at + verb + " " + point + button;
}

// The events must come in order of time and the comment must be a single line, or ParseScript
// would refuse the result.
std::string WriteScript(std::string_view comment, std::span<const TimedMouseEvent> events,
                        std::int64_t end) {
  std::string script = "# " + std::string(comment) + "\n";
  // An event at `end` itself stays, since equal times are allowed and its line still comes before
  // the end's. With an end of 500, one at 500 is written and one at 501 is dropped.
  for (const TimedMouseEvent& taken : events)
    if (taken.ms <= end) script += ScriptLine(MouseAction(taken.ms, taken.event)) + "\n";
  return script + ScriptLine(EndAction(end)) + "\n";
}

std::string ScriptError::Describe(std::string_view script_name) const {
  return "racesim: " + std::string(script_name) + ":" + std::to_string(line) + ": " + message;
}

// A list that comes back without an error has times that do not go back and closes with its one
// 'end'.
ParsedScript ParseScript(std::istream& in, bool can_snap) {
  ParsedScript parsed;
  std::int64_t last_ms = 0;
  bool ended = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    // The actions are cleared before `parsed` is copied out, so an error never comes with half a
    // script.
    auto fail = [&](std::string message) {
      parsed.actions.clear();
      parsed.error = ScriptError{number, std::move(message)};
      return parsed;
    };
    if (ended) return fail("nothing may follow 'end'");
    ScriptAction action;
    action.line = number;
    if (words.size() < 2 || !ParseInt(words[0], action.ms) || action.ms < 0)
      return fail("expected '<ms> <action> ...' with the time in whole milliseconds");
    // Equal times pass and keep the order of their lines; PlayActions treats them as one
    // millisecond.
    if (action.ms < last_ms)
      return fail("time " + words[0] + " goes back before " + std::to_string(last_ms));
    if (std::string message = ParseAction(words, can_snap, action); !message.empty())
      return fail(message);
    last_ms = action.ms;
    ended = action.kind == ScriptAction::Kind::End;
    parsed.actions.push_back(std::move(action));
  }
  if (!ended) {
    parsed.actions.clear();
    parsed.error = ScriptError{number, "the script has no 'end'"};
  }
  return parsed;
}

std::optional<ScriptError> CheckScriptLength(const std::vector<ScriptAction>& actions,
                                             std::int64_t longest_ms) {
  // Times never go back, so the last action's is the latest.
  if (actions.empty() || actions.back().ms <= longest_ms) return std::nullopt;
  // Blames the last action's line, though earlier ones may be past the limit too. A time equal to
  // the limit is accepted.
  const ScriptAction& end = actions.back();
  return ScriptError{end.line, "time " + std::to_string(end.ms) + " is past " +
                                   std::to_string(longest_ms) + " ms"};
}

std::string CsvHeader() {
  return "ms,Counting,Race_On,Finish_Near,Countdown,Speed,Gear,Rpm,Dist,Heat,Race_Time,Throttle,"
         "Lane,Lane_Shift,Label1,Label2,Label5,Label6,Label6_visible,Label7,Label8,Edit4,"
         "ProgressBar1,Image18_top,keys,timers,cars,Start_Z1,Finish_Z1,Centre_Z1,Left_Edge_X1";
}

namespace {

// Plays the actions on `play`, writing the snapshots and showing `sampler`
// its moments; the rows go out from its timer events.
std::string PlayActions(const std::vector<ScriptAction>& actions, const std::string& snap_dir,
                        HeadlessGame& play, std::ostream& out, Sampler* sampler) {
  // The next moment to show. It carries on from one look_until call to the next, so no moment is
  // shown twice.
  std::int64_t sample = 0;
  // Looks at every moment before `ms`, or at `ms` itself too when `through`.
  const auto look_until = [&](std::int64_t ms, bool through) -> std::string {
    if (!sampler) return "";
    // Ends only if the sampler's moments grow with their number. With moments 0, 17, 33 and an
    // action at 33, the call before the action shows 0 and 17, and the call after it, with
    // `through`, shows 33.
    for (std::int64_t at; (at = sampler->Moment(sample)) < ms || (through && at == ms);) {
      // The clock runs through the moment first, so the sampler sees the game after that
      // millisecond's events.
      play.RunThrough(at);
      if (std::string failure = sampler->Look(play, sample); !failure.empty()) return failure;
      ++sample;
    }
    return "";
  };
  if (sampler) sampler->Start(play);
  // Points into `actions`, which must not change while the replay runs.
  std::vector<const ScriptAction*> snaps;  // those waiting for the end of their millisecond
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const ScriptAction& action = actions[i];
    // Earlier moments have to be shown before the clock moves on to the action, as the game cannot
    // be taken back to them.
    if (std::string failure = look_until(action.ms, false); !failure.empty()) return failure;
    play.AdvanceTo(action.ms);
    if (action.kind == ScriptAction::Kind::Key) play.ClickKey(action.key);
    if (action.kind == ScriptAction::Kind::Mouse)
      for (const MouseEvent& event : action.mouse) play.Mouse(event);
    if (action.kind == ScriptAction::Kind::Snap) snaps.push_back(&action);

    // Actions sharing a millisecond are all applied before RunThrough finishes it. For a key and a
    // snap both at 500, the snapshot shows the game after the key, whichever line comes first.
    const bool last_of_ms = i + 1 == actions.size() || actions[i + 1].ms != action.ms;
    if (!last_of_ms) continue;
    play.RunThrough(action.ms);
    for (const ScriptAction* snap : snaps) {
      // Any snap needs a real folder here: an empty `snap_dir` would give a path at the root.
      // ParseScript refuses snaps when told there is none, and WatchScript leaves them out.
      const std::string path = snap_dir + "/" + snap->name + ".png";
      if (!SavePng(play.RoadPicture(), path))
        return "line " + std::to_string(snap->line) + ": cannot write " + path;
    }
    snaps.clear();
    // The script ends at its end: a moment there is after it.
    if (action.kind != ScriptAction::Kind::End)
      if (std::string failure = look_until(action.ms, true); !failure.empty()) return failure;
  }
  // Rows may still sit in a buffer; flushing brings a late write error to light before the result
  // is given.
  out.flush();
  return out ? "" : "cannot write the rows";
}

}  // namespace

std::string RunScript(const std::vector<ScriptAction>& actions, const std::string& snap_dir,
                      std::ostream& out, const std::function<void(const HeadlessGame&)>& after_tick,
                      Sampler* sampler) {
  HeadlessGame play;
  out << CsvHeader() << '\n';
  // A long script would go on writing into a full disk for hours: stop at the
  // first row that does not get out.
  struct RowsNotWritten {};
  // Set before the replay starts, so the first tick is not missed. Timer5 alone makes rows; other
  // timers' events pass without one.
  play.after_timer_event = [&](TimerId timer) {
    if (timer != TimerId::Timer5) return;
    out << CsvRow(play) << '\n';
    // The callback has no result to report through, so the exception carries the stop out through
    // the game to the catch below. `after_tick` runs only for a row that was written.
    if (!out) throw RowsNotWritten{};
    if (after_tick) after_tick(play);
  };
  try {
    return PlayActions(actions, snap_dir, play, out, sampler);
  } catch (const RowsNotWritten&) {
    return "cannot write the rows";
  }
}

// For callers that want only the ticks: the rows are thrown away, and the snaps are taken out
// because there is no folder for them. The 'end' stays in, so the replay lasts as long as the
// script.
std::string WatchScript(const std::vector<ScriptAction>& actions,
                        const std::function<void(const HeadlessGame&)>& after_tick) {
  std::vector<ScriptAction> race;
  std::copy_if(actions.begin(), actions.end(), std::back_inserter(race),
               [](const ScriptAction& action) { return action.kind != ScriptAction::Kind::Snap; });
  DiscardedRows rows;
  return RunScript(race, "", rows, after_tick);
}

}  // namespace Unit1
