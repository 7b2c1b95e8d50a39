/*
 * Plays one game on a clock that its caller moves, and turns the game, scripts, layout and race
 * comparisons into JSON, CSV and pixels. Mouse and RunThrough drive play_, whose hooks write rows,
 * count race ticks and feed the refresh. Script text passes ReadScript's limits first; its actions
 * then go to ScriptJson, ReplayRows, TransportJson or a Comparison. A Comparison keeps two
 * courses, which must be filled through Keep before their series, splits or live delta mean much.
 */
#include "web/core/web_game.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>

#include "game/keypad.h"
#include "game/layout.h"
#include "game/timers.h"
#include "race/race_car.h"
#include "road/scene.h"
#include "tools/replay/frames.h"

namespace Unit1::web {

// The hooks set here capture this, so the object must stay at one address for as long as play_ can
// call them.
WebGame::WebGame(bool record_rows, std::size_t row_bytes)
    : record_rows_(record_rows), row_bytes_(row_bytes) {
  // Row never lets the text pass row_bytes_, so this one reservation spares every later append a
  // reallocation.
  if (record_rows_) rows_.reserve(row_bytes_);
  play_.rest_idle_timers = true;
  play_.after_timer_event = [this](TimerId timer) {
    // Rows and race ticks go by Timer5 alone; the other timers' events leave no row.
    if (timer != TimerId::Timer5) return;
    // While the race is on Timer5 always has work, so no race tick rests
    // uncounted.
    if (game().start.Race_On) ++race_ticks_;
    Row();
  };
  // Ticks passed over at rest get their rows through this second hook, so resting leaves no gap in
  // the recording. Its result tells the clock whether the row was written.
  if (record_rows_) play_.after_rested_tick = [this] { return Row(); };
  play_.after_event = [this](Painter painter) { refresh_.AfterEvent(display(), painter); };
  // As the window does on creation: FormCreate's display is shown.
  refresh_.AfterEvent(display(), Painter::FormCreate);
}

// True only if a row was written; false both when nothing is recorded and when the row does not
// fit.
bool WebGame::Row() {
  if (!record_rows_) return false;
  std::string row = CsvRow(play_);
  // The 1 is the newline. With a bound of 100 bytes and 60 held, a row of 39 just fits and one of
  // 40 is dropped. Nothing latches here: a shorter row may still fit after a longer one was
  // dropped, so a count of dropped rows above zero means the text may have holes.
  if (rows_.size() + row.size() + 1 > row_bytes_) {
    // At rest the rows to come are this one with a later millisecond: none
    // fits either, and the clock counts them without writing them.
    ++rows_dropped_;
    return false;
  }
  rows_ += row;
  rows_ += '\n';
  return true;
}

// Swapping hands the rows over without copying them, and the caller's old buffer comes back to be
// filled next. The byte bound therefore applies afresh after each take, while the count of dropped
// rows runs on. Without recording, the caller gets an empty string.
void WebGame::TakeRows(std::string& taken) {
  taken.clear();
  taken.swap(rows_);
  if (record_rows_) rows_.reserve(row_bytes_);
}

// The clock never goes back: an event stamped 480 when the game stands at 500 is played at 500.
// The script then records the game's own time rather than the caller's, so a replay meets the
// event at the moment the game did.
void WebGame::Mouse(std::int64_t ms, const MouseEvent& event) {
  play_.AdvanceTo(std::max(ms, Now()));
  // The event is played even if it can no longer be recorded. With a limit of N actions, at most N
  // - 1 events are kept, which leaves one line for the end. Once an event is left out the flag
  // stays set, so a later event cannot be recorded after a hole.
  play_.Mouse(event);
  // One line for each event, and the end's, within a script's bounds.
  if (taken_too_many_ || taken_.size() + 2 > kMaxScriptActions || Now() > kMaxScriptMs)
    taken_too_many_ = true;
  else
    taken_.push_back({Now(), event});
}

// Gives nothing rather than a shortened script, since a script lacking some events would replay as
// a different race.
std::optional<std::string> WebGame::HandScript(std::int64_t end) const {
  if (taken_too_many_ || end > kMaxScriptMs) return std::nullopt;
  return WriteScript("A race played by hand in the web page; replay it with racesim.", taken_, end);
}

// A time already passed is ignored without an error. The present millisecond itself is still run,
// which lets its timer events follow mouse events played at the same time.
void WebGame::RunThrough(std::int64_t ms) {
  // Every millisecond before the present has had its timer events.
  if (ms >= Now()) play_.RunThrough(ms);
}

// Checks run from the cheapest to the dearest: byte count, syntax, number of actions, times. The
// first failure decides the error, and the result holds either actions or an error, never both.
CheckedScript ReadScript(std::string_view name, const char* text, std::size_t bytes, bool snaps) {
  CheckedScript checked;
  const auto fail = [&](int line, std::string message) {
    const ScriptError error{line, std::move(message)};
    checked.actions.clear();
    checked.error = error.Describe(name);
    checked.error_line = error.line;
    checked.error_message = error.message;
    return checked;
  };
  // This must come before the text is copied: the page's buffer holds kMaxScriptBytes, and a
  // larger count would read past its end.
  if (bytes > kMaxScriptBytes)
    return fail(0, "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes");
  std::istringstream in{std::string(text, bytes)};
  ParsedScript parsed = ParseScript(in, snaps);
  if (parsed.error) return fail(parsed.error->line, parsed.error->message);
  if (parsed.actions.size() > kMaxScriptActions) {
    // Counting from 0, this index is the first action beyond the limit, so the error points at the
    // line where the script became too long.
    const ScriptAction& over = parsed.actions[kMaxScriptActions];
    return fail(over.line, "more than " + std::to_string(kMaxScriptActions) + " actions");
  }
  if (const auto late = CheckScriptLength(parsed.actions, kMaxScriptMs))
    return fail(late->line, late->message);
  checked.actions = std::move(parsed.actions);
  return checked;
}

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // A plain char may be signed, and then bytes from 0x80 up would be negative and pass for
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// An object's members in order, each after a comma but the first.
class JsonObject {
 public:
  JsonObject& Text(std::string_view key, std::string_view value) {
    Key(key);
    AppendJsonString(out_, value);
    return *this;
  }
  // The value goes in as it stands, so it must already be valid JSON: a string needs its own
  // quotes.
  JsonObject& Raw(std::string_view key, std::string_view value) {
    Key(key);
    out_ += value;
    return *this;
  }
  JsonObject& Number(std::string_view key, std::int64_t value) {
    return Raw(key, std::to_string(value));
  }
  JsonObject& Flag(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  template <std::size_t N>
  JsonObject& Flags(std::string_view key, const std::array<bool, N>& values) {
    Key(key);
    out_ += '[';
    for (std::size_t i = 0; i < N; ++i) {
      if (i != 0) out_ += ',';
      out_ += values[i] ? "true" : "false";
    }
    out_ += ']';
    return *this;
  }
  // Returns a copy with the brace added and leaves the object itself open.
  std::string Close() { return out_ + '}'; }

 private:
  void Key(std::string_view key) {
    // A length of 1 means that only the opening brace is there, so no comma is due.
    out_ += out_.size() == 1 ? "" : ",";
    AppendJsonString(out_, key);
    out_ += ':';
  }
  std::string out_ = "{";
};

// Kind and button cross as their enumerators' numbers, the same that kestrel_mouse takes back: a
// right button's release is kind 2, button 1.
std::string MouseEventsJson(std::span<const MouseEvent> events) {
  std::string out = "[";
  for (const MouseEvent& event : events) {
    if (out.size() > 1) out += ',';
    out += JsonObject()
               .Number("kind", static_cast<int>(event.kind))
               .Number("button", static_cast<int>(event.button))
               .Number("x", event.x)
               .Number("y", event.y)
               .Close();
  }
  return out + ']';
}

// The order is left, top, width, height, so key 1's hot area reads [17,329,59,37].
std::string RectJson(const ControlRect& rect) {
  return "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.width) + "," + std::to_string(rect.height) + "]";
}

std::string FontJson(const ControlFont& font) {
  // Indexed by the enumerator's value: reordering or extending Face needs the same change here.
  static constexpr const char* kFace[] = {"window", "sans", "heavySans"};
  return JsonObject()
      .Text("face", kFace[static_cast<int>(font.face)])
      .Number("size", font.size)
      .Flag("bold", font.bold)
      .Flag("underline", font.underline)
      .Close();
}

std::string ControlJson(const ControlLayout& control) {
  // Both tables are indexed by enumerator value and must keep the order of their enums.
  static constexpr const char* kContainer[] = {"Form1", "Panel1", "Form2"};
  static constexpr const char* kKind[] = {"image", "label",  "panel",
                                          "edit",  "button", "progressBar"};
  // The desktop's window-text colour is the page's to choose.
  std::string colour = "null";
  if (!control.colour.window_text) {
    // Room for the hash sign, six digits and the terminating null; red 255, green 128 and blue 0
    // give #ff8000.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", control.colour.red, control.colour.green,
                  control.colour.blue);
    // The quotes are added by hand because the colour goes in through Raw, which also lets null
    // stand without them.
    colour = '"' + std::string(hex) + '"';
  }
  return JsonObject()
      .Text("name", control.name)
      .Text("container", kContainer[static_cast<int>(control.container)])
      .Text("kind", kKind[static_cast<int>(control.kind)])
      .Raw("rect", RectJson(control.rect))
      .Flag("sizedToText", control.sizing == Sizing::ToText)
      .Raw("font", FontJson(control.font))
      .Raw("colour", colour)
      .Close();
}

std::string WindowJson(const WindowLayout& window) {
  return JsonObject()
      .Number("clientWidth", window.client_width)
      .Number("clientHeight", window.client_height)
      .Number("left", window.left)
      .Number("top", window.top)
      .Raw("font", FontJson(window.font))
      .Close();
}

}  // namespace

// A script without an error must hold at least one action, since its end is read from the last
// one.
std::string ScriptJson(const CheckedScript& script) {
  if (!script.error.empty())
    return JsonObject()
        .Flag("ok", false)
        .Text("error", script.error)
        .Number("line", script.error_line)
        .Text("message", script.error_message)
        .Close();
  std::string actions = "[";
  for (const ScriptAction& action : script.actions) {
    if (actions.size() > 1) actions += ',';
    JsonObject object;
    object.Number("ms", action.ms).Number("line", action.line);
    switch (action.kind) {
      case ScriptAction::Kind::Key:
        object.Text("kind", "key").Number("key", action.key);
        // The key is spelled out as the same mouse events that ReplayRows plays for it, so a
        // reader can play the events of any action without treating keys apart.
        object.Raw("events", MouseEventsJson(KeyClick(action.key)));
        break;
      case ScriptAction::Kind::Mouse:
        object.Text("kind", "mouse").Raw("events", MouseEventsJson(action.mouse));
        break;
      case ScriptAction::Kind::Snap:
        object.Text("kind", "snap").Text("name", action.name).Raw("events", "[]");
        break;
      case ScriptAction::Kind::End:
        object.Text("kind", "end").Raw("events", "[]");
        break;
    }
    actions += object.Close();
  }
  actions += ']';
  return JsonObject()
      .Flag("ok", true)
      .Number("end", script.actions.back().ms)
      .Raw("actions", actions)
      .Close();
}

// Plays the actions in a fresh recording game and leaves in out either the CSV text with its
// header or a JSON error.
void ReplayRows(const std::vector<ScriptAction>& actions, std::string& out) {
  // The bound on a script's time bounds its rows, far within this.
  WebGame play(true, kMaxReplayBytes);
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const ScriptAction& action = actions[i];
    if (action.kind == ScriptAction::Kind::Key)
      for (const MouseEvent& event : KeyClick(action.key)) play.Mouse(action.ms, event);
    if (action.kind == ScriptAction::Kind::Mouse)
      for (const MouseEvent& event : action.mouse) play.Mouse(action.ms, event);
    // Timer events of a millisecond run only after all its actions. For actions at 300, 300 and
    // 500, the clock runs through 300 after the second and through 500 after the third. Snap and
    // end actions play nothing but still carry the clock to their time.
    const bool last_of_ms = i + 1 == actions.size() || actions[i + 1].ms != action.ms;
    if (last_of_ms) play.RunThrough(action.ms);
  }
  // A single dropped row spoils the whole result, as the text could have a gap.
  if (play.RowsDropped() != 0) {
    out = JsonObject()
              .Flag("ok", false)
              .Text("error",
                    "racesim: the replay's rows pass " + std::to_string(kMaxReplayBytes) + " bytes")
              .Close();
    return;
  }
  // Clearing and appending, instead of assigning a new string, lets out's buffer serve again on
  // the next call.
  out.clear();
  out += CsvHeader();
  out += '\n';
  out += play.Rows();
}

namespace {

// `counts`: with the clock and the count of road paints, which move on while
// nothing shown changes.
std::string DisplayObject(const Display& shown, const std::array<bool, kKeyCount>& lit_shown,
                          std::int64_t now, std::int64_t rows_dropped, bool counts) {
  JsonObject json;
  if (counts) json.Number("now", now);
  json.Text("Label1", shown.Label1.View())
      .Text("Label2", shown.Label2.View())
      .Text("Label5", shown.Label5.View())
      .Text("Label6", shown.Label6.View())
      .Text("Label7", shown.Label7.View())
      .Text("Label8", shown.Label8.View())
      .Text("Edit4", shown.Edit4.View())
      .Flag("Label6_Visible", shown.Label6_Visible)
      .Flag("Image2_Visible", shown.Image2_Visible)
      .Flag("Image3_Visible", shown.Image3_Visible)
      .Flag("Image4_Visible", shown.Image4_Visible)
      .Flags("lit", shown.lit)
      .Flags("litShown", lit_shown)
      .Flags("keys", shown.keys.available)
      .Flags("timers", shown.timers)
      .Number("Image18_Top", shown.Image18_Top)
      .Number("ProgressBar1_Position", shown.ProgressBar1_Position);
  if (counts) json.Number("roadPaints", shown.road_paints);
  return json.Text("phase", RacePhaseName(shown.phase))
      .Flag("raceOn", shown.RaceOn())
      .Flag("raceOver", shown.RaceOver())
      .Text("finishTime", shown.finish_time.View())
      .Number("rowsDropped", rows_dropped)
      .Close();
}

}  // namespace

std::string DisplayJson(const Display& shown, const std::array<bool, kKeyCount>& lit_shown,
                        std::int64_t now, std::int64_t rows_dropped) {
  return DisplayObject(shown, lit_shown, now, rows_dropped, true);
}

std::string DisplayJson(const WebGame& game) {
  return DisplayJson(game.display(), game.LitShown(), game.Now(), game.RowsDropped());
}

// kestrel_display_serial compares this text with the last one to tell whether to draw again. A
// member that moves on by itself would make every look count as a change.
std::string ShownJson(const WebGame& game) {
  return DisplayObject(game.display(), game.LitShown(), game.Now(), game.RowsDropped(), false);
}

// Lists the clicks, then plays the whole script once to find the race's moments, so the cost grows
// with the script's length.
std::string TransportJson(const std::vector<ScriptAction>& actions) {
  std::string clicks = "[";
  for (const ScriptAction& action : actions) {
    if (action.kind != ScriptAction::Kind::Key && action.kind != ScriptAction::Kind::Mouse)
      continue;
    if (clicks.size() > 1) clicks += ',';
    // Plain mouse actions have no key number: key 5 at 300 gives [300,5], a mouse action at 300
    // gives [300,null].
    const std::string key =
        action.kind == ScriptAction::Kind::Key ? std::to_string(action.key) : "null";
    clicks += "[" + std::to_string(action.ms) + "," + key + "]";
  }
  // The race's own moments, from racesim's run of it: the first row with
  // the race on, and the first with it over.
  std::optional<std::int64_t> start, over;
  // Each moment is set only while still empty, so the first sighting stands. A race that never
  // starts or never ends leaves null.
  WatchScript(actions, [&](const HeadlessGame& play) {
    const Display& shown = play.display();
    if (!start && shown.RaceOn()) start = play.Now();
    if (!over && shown.RaceOver()) over = play.Now();
  });
  const auto moment = [](const std::optional<std::int64_t>& ms) {
    return ms ? std::to_string(*ms) : std::string("null");
  };
  // Race time 0: a race tick before the first, as the race clock counts.
  std::optional<std::int64_t> zero;
  if (start) zero = *start - Info(TimerId::Timer5).interval_ms;
  const std::int64_t end = actions.empty() ? 0 : actions.back().ms;
  return JsonObject()
      .Flag("ok", true)
      .Number("end", end)
      .Number("frames", FrameCount(end))
      .Raw("clicks", clicks + "]")
      .Raw("raceStart", moment(start))
      .Raw("raceZero", moment(zero))
      .Raw("raceOver", moment(over))
      .Close();
}

std::string LayoutJson() {
  std::string hot = "[", lit = "[", centres = "[", intervals = "[";
  // Keys count from 1 and the rectangle tables from 0, hence key - 1 below.
  for (int key = 1; key <= kKeyCount; ++key) {
    const char* comma = key == 1 ? "" : ",";
    hot += comma + RectJson(kHotAreaRect[key - 1]);
    lit += comma + RectJson(kLitPictureRect[key - 1]);
    const Point centre = KeyCentre(key);
    // The parentheses make a string of the bracketed part first; without them this would try to
    // add two character pointers.
    centres += comma + ("[" + std::to_string(centre.x) + "," + std::to_string(centre.y) + "]");
  }
  for (const TimerInfo& timer : kTimers)
    intervals += (intervals.size() > 1 ? "," : "") + std::to_string(timer.interval_ms);
  std::string controls = "[";
  // Both windows' controls go into one array, Form1's first; each control's container tells where
  // it belongs.
  for (const std::span<const ControlLayout> window :
       {std::span<const ControlLayout>(kForm1Controls),
        std::span<const ControlLayout>(kForm2Controls)})
    for (const ControlLayout& control : window)
      controls += (controls.size() > 1 ? "," : "") + ControlJson(control);
  return JsonObject()
      .Number("clientWidth", kForm1Window.client_width)
      .Number("clientHeight", kForm1Window.client_height)
      .Raw("windows", JsonObject()
                          .Raw("Form1", WindowJson(kForm1Window))
                          .Raw("Form2", WindowJson(kForm2Window))
                          .Close())
      .Raw("controls", controls + "]")
      .Text("forumAddress", KESTREL_FORUM_ADDRESS)
      .Number("roadSize", RoadCanvas::kSize)
      .Number("heatLimit", kHeatLimit)
      .Number("backdropTopAtStart", kBackdropTopAtStart)
      .Raw("hotAreas", hot + "]")
      .Raw("litPictures", lit + "]")
      .Raw("keyCentres", centres + "]")
      .Raw("timerIntervals", intervals + "]")
      .Number("maxScriptBytes", static_cast<std::int64_t>(kMaxScriptBytes))
      .Number("maxScriptActions", static_cast<std::int64_t>(kMaxScriptActions))
      .Number("maxScriptMs", kMaxScriptMs)
      .Close();
}

// Reorders each packed pixel, alpha in its top byte, into the bytes red, green, blue, alpha:
// 0xff102030 becomes 16, 32, 48, 255. Shifting gives the same bytes on any machine's byte order.
// The target must hold kSize * kSize * 4 bytes.
void ToRgba(const RoadCanvas& canvas, std::uint8_t* rgba) {
  const Color* pixels = canvas.Bits();
  for (int i = 0; i < RoadCanvas::kSize * RoadCanvas::kSize; ++i) {
    const Color c = pixels[i];
    rgba[4 * i] = static_cast<std::uint8_t>(c >> 16);
    rgba[4 * i + 1] = static_cast<std::uint8_t>(c >> 8);
    rgba[4 * i + 2] = static_cast<std::uint8_t>(c);
    rgba[4 * i + 3] = static_cast<std::uint8_t>(c >> 24);
  }
}

// ---- The comparison.

namespace {

// A number of the chart's, held to ten characters with its comma: the game
// keeps its values far within, and a bound never passed costs nothing.
void AppendNumber(std::string& out, double value, int decimals) {
  // The longest text at two decimals is -99999.00 with its comma, ten characters, which leaves
  // room for the null and a few more decimals.
  char text[16];
  const double held = std::clamp(value, -99999.0, 99999.0);
  const int n = std::snprintf(text, sizeof text, "%.*f,", decimals, held);
  // snprintf returns the length the full text would have, which equals what was written only
  // because the value always fits.
  out.append(text, static_cast<std::size_t>(n));
}

std::string TickJson(const CourseTick* tick) {
  if (!tick) return "null";
  return JsonObject()
      .Number("ms", tick->ms)
      .Number("ticks", tick->race_ticks)
      .Text("clock", tick->clock)
      .Close();
}

// Hundredths as a number and as DeltaText, or null and ''.
void DeltaJson(JsonObject& json, std::string_view key, const std::optional<std::int64_t>& value) {
  json.Raw(key, value ? std::to_string(*value) : "null")
      .Text(std::string(key) + "Text", value ? DeltaText(*value) : "");
}

}  // namespace

Comparison::Comparison() {
  // Reserving the largest sizes now lets later courses and texts be built without growing memory
  // during play.
  for (Course& course : courses_) course.ticks.reserve(kMaxCourseTicks);
  series_.reserve(kMaxSeriesBytes);
  splits_.reserve(kMaxSplitsBytes);
}

// The old course is moved into the call so that its storage can be used again. The slot is not
// checked here: callers must have passed it through Slot.
void Comparison::Keep(int slot, const std::vector<ScriptAction>& actions) {
  courses_[slot] = CourseOf(actions, {}, std::move(courses_[slot]));
}

std::string Comparison::CourseJson(int slot) const {
  const Course& course = courses_[slot];
  return JsonObject()
      .Flag("ok", true)
      .Number("ticks", static_cast<std::int64_t>(course.ticks.size()))
      .Text("outcome", RacePhaseName(course.outcome))
      .Text("finishTime", course.finish_time)
      .Close();
}

// The series is one flat array of four numbers a tick, distance, speed, rpm and heat, so tick i
// begins at index 4 * i. Both slots share one buffer: asking for the other slot overwrites the
// text returned before.
const std::string& Comparison::SeriesJson(int slot) {
  const Course& course = courses_[slot];
  series_.clear();
  series_ += "{\"ticks\":" + std::to_string(course.ticks.size()) + ",\"series\":[";
  for (const CourseTick& tick : course.ticks) {
    AppendNumber(series_, tick.dist, 2);
    AppendNumber(series_, tick.speed, 1);
    AppendNumber(series_, tick.rpm, 0);
    AppendNumber(series_, tick.heat, 0);
  }
  // Every number brings its own comma, so the last must go. Without ticks there is none, and this
  // would remove the opening bracket instead.
  if (!course.ticks.empty()) series_.pop_back();
  series_ += "]}";
  return series_;
}

const std::string& Comparison::SplitsJson() {
  splits_.clear();
  splits_ += "{\"rows\":[";
  for (const SplitRow& row : CompareSplits(courses_[kRace], courses_[kOther])) {
    // Each finished row ends in a brace, so a bracket at the end means that no row has been
    // written yet.
    if (splits_.back() != '[') splits_ += ',';
    JsonObject json;
    json.Number("metres", row.metres)
        .Raw("race", TickJson(row.race))
        .Raw("other", TickJson(row.other));
    DeltaJson(json, "delta", row.delta);
    DeltaJson(json, "gained", row.gained);
    splits_ += json.Close();
  }
  splits_ += "]}";
  return splits_;
}

// Measures the game being played against the other race's course only; the race kept in the first
// slot plays no part.
std::string Comparison::LiveJson(const WebGame& game) const {
  const bool on = game.display().RaceOn();
  const double metres = game.game().car.Dist;
  // Whole as the race's rows give it: a page that shows whole metres cuts
  // 53.9999 to 53, as racesim's row reads.
  char distance[32];
  // Seventeen significant digits restore a finite double exactly and take at most 24 characters,
  // well within the buffer.
  std::snprintf(distance, sizeof distance, "%.17g", std::clamp(metres, -99999.0, 99999.0));
  JsonObject json;
  json.Flag("raceOn", on).Raw("metres", distance).Number("ticks", game.RaceTicks());
  // Outside a race there is nothing to compare, so the delta is null and its text empty.
  const auto delta = on ? DeltaAt(courses_[kOther], metres, game.RaceTicks()) : std::nullopt;
  DeltaJson(json, "delta", delta);
  return json.Close();
}

}  // namespace Unit1::web
