// The functions the page calls, with C names for the module's exports. One
// game at a time, as in the program; docs/web.md describes each call, and
// web/core/kestrel.mjs wraps them for JavaScript.
//
// Times cross as doubles, which hold every millisecond the page will see
// exactly and need no BigInt. A returned string or pixel buffer stays valid
// until the next call of the same function.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "race/race_car.h"
#include "road/canvas.h"
#include "road/scene.h"
#include "tools/replay/transport.h"
#include "web/core/web_game.h"

namespace {

using Unit1::MouseButton;
using Unit1::MouseEvent;
using Unit1::RoadCanvas;
using Unit1::web::WebGame;

constexpr int kBadArgument = -1;
constexpr int kPixelBytes = RoadCanvas::kSize * RoadCanvas::kSize * 4;

// Everything the calls keep between them, made at the first call.
struct State {
  State() { NewGame(false); }
  void NewGame(bool record_rows) {
    // The old game's buffers go first: the new one's take their place.
    game.reset();
    game = std::make_unique<WebGame>(record_rows);
    // The road view is blank until the first refresh, as the window's canvas.
    Unit1::web::ToRgba(RoadCanvas(), shown_rgba);
    ++road_serial;
  }

  std::unique_ptr<WebGame> game;
  std::uint8_t shown_rgba[kPixelBytes]{};
  std::uint8_t latest_rgba[kPixelBytes]{};
  std::uint8_t next_rgba[kPixelBytes]{};
  char script_text[Unit1::web::kMaxScriptBytes]{};
  std::string display, rows, script, replay, hand_script;
  // The comparison's courses, kept across new games.
  Unit1::web::Comparison comparison;
  std::string course, live;
  // Bumped whenever the shown road's pixels change, and whenever what the
  // display shows differs from what the last look saw: a page draws again
  // only what did change, and the game paints many frames alike (the car
  // standing, the countdown).
  double road_serial = 0;
  double display_serial = 0;
  std::string display_seen;

  // The replay to study: one at a time, as the game. Its road is painted
  // into its own buffer only when the frame shown has changed.
  std::unique_ptr<Unit1::ReplayTransport> transport;
  std::uint8_t transport_rgba[kPixelBytes]{};
  std::uint64_t transport_painted = 0;
  std::string transport_json, transport_display;
};

State& The() {
  static State state;
  return state;
}

// A whole millisecond from 0 to 2^53, or -1.
std::int64_t Millisecond(double ms) {
  if (!(ms >= 0 && ms <= 9007199254740992.0) || std::trunc(ms) != ms) return -1;
  return static_cast<std::int64_t>(ms);
}

const char* Keep(std::string& kept, std::string text) {
  kept = std::move(text);
  return kept.c_str();
}

// A script longer than the buffer is refused by its length alone.
Unit1::web::CheckedScript ScriptIn(const char* name, int bytes, int snaps) {
  return Unit1::web::ReadScript(name ? name : "script", The().script_text,
                                bytes < 0 ? 0 : static_cast<std::size_t>(bytes), snaps != 0);
}

// The replay to study, or null before a script has loaded.
Unit1::ReplayTransport* Transport() {
  return The().transport.get();
}

}  // namespace

extern "C" {

void kestrel_new_game(int record_rows) {
  The().NewGame(record_rows != 0);
}

double kestrel_now() {
  return static_cast<double>(The().game->Now());
}

int kestrel_mouse(double ms, int kind, int button, int x, int y) {
  const std::int64_t at = Millisecond(ms);
  if (at < 0 || kind < 0 || kind > 2 || button < 0 || button > 2) return kBadArgument;
  The().game->Mouse(at,
                    {static_cast<MouseEvent::Kind>(kind), static_cast<MouseButton>(button), x, y});
  return 0;
}

int kestrel_advance(double ms) {
  const std::int64_t at = Millisecond(ms);
  if (at < 0) return kBadArgument;
  The().game->RunThrough(at);
  return 0;
}

int kestrel_has_work() {
  return The().game->HasWork() ? 1 : 0;
}

int kestrel_refresh_pending() {
  return The().game->RefreshPending() ? 1 : 0;
}

int kestrel_refresh() {
  const auto frame = The().game->Refresh();
  if (!frame) return 0;
  RoadCanvas canvas;
  Unit1::PaintRoad(*frame, canvas);
  State& state = The();
  Unit1::web::ToRgba(canvas, state.next_rgba);
  if (std::memcmp(state.next_rgba, state.shown_rgba, kPixelBytes) != 0) {
    std::memcpy(state.shown_rgba, state.next_rgba, kPixelBytes);
    ++state.road_serial;
  }
  return 1;
}

double kestrel_road_serial() {
  return The().road_serial;
}

const std::uint8_t* kestrel_road_pixels() {
  return The().shown_rgba;
}

const std::uint8_t* kestrel_latest_road_pixels() {
  RoadCanvas canvas;
  Unit1::PaintRoad(The().game->display().road, canvas);
  Unit1::web::ToRgba(canvas, The().latest_rgba);
  return The().latest_rgba;
}

const char* kestrel_display_json() {
  return Keep(The().display, Unit1::web::DisplayJson(*The().game));
}

double kestrel_display_serial() {
  State& state = The();
  std::string json = Unit1::web::ShownJson(*state.game);
  if (json != state.display_seen) {
    state.display_seen = std::move(json);
    ++state.display_serial;
  }
  return state.display_serial;
}

const char* kestrel_take_rows() {
  The().game->TakeRows(The().rows);
  return The().rows.c_str();
}

const char* kestrel_csv_header() {
  static const std::string header = Unit1::CsvHeader();
  return header.c_str();
}

const char* kestrel_layout_json() {
  static const std::string layout = Unit1::web::LayoutJson();
  return layout.c_str();
}

const char* kestrel_hand_script(double end) {
  const std::int64_t at = Millisecond(end);
  const auto script = at < 0 ? std::nullopt : The().game->HandScript(at);
  return Keep(The().hand_script, script.value_or(""));
}

char* kestrel_script_buffer() {
  return The().script_text;
}

int kestrel_script_capacity() {
  return static_cast<int>(sizeof The().script_text);
}

const char* kestrel_parse_script(const char* name, int bytes, int snaps) {
  return Keep(The().script, Unit1::web::ScriptJson(ScriptIn(name, bytes, snaps)));
}

const char* kestrel_replay_script(const char* name, int bytes, int snaps) {
  const Unit1::web::CheckedScript script = ScriptIn(name, bytes, snaps);
  if (!script.error.empty()) return Keep(The().replay, Unit1::web::ScriptJson(script));
  Unit1::web::ReplayRows(script.actions, The().replay);
  return The().replay.c_str();
}

// The replay to study. Each call on it before a script has loaded gives -1
// (or an empty string, or null), as a bad argument does.

const char* kestrel_transport_load(const char* name, int bytes, int snaps) {
  State& state = The();
  Unit1::web::CheckedScript script = ScriptIn(name, bytes, snaps);
  if (!script.error.empty()) return Keep(state.transport_json, Unit1::web::ScriptJson(script));
  // The old replay's copies go first: the new one's take their place.
  state.transport.reset();
  std::string json = Unit1::web::TransportJson(script.actions);
  state.transport = std::make_unique<Unit1::ReplayTransport>(std::move(script.actions));
  state.transport_painted = state.transport->Serial() - 1;
  return Keep(state.transport_json, std::move(json));
}

int kestrel_transport_seek(double ms) {
  const std::int64_t at = Millisecond(ms);
  if (!Transport() || at < 0) return kBadArgument;
  Transport()->SeekTo(at);
  return 0;
}

int kestrel_transport_step(int frames) {
  if (!Transport()) return kBadArgument;
  Transport()->StepFrames(frames);
  return 0;
}

int kestrel_transport_play(int playing) {
  if (!Transport() || playing < 0 || playing > 1) return kBadArgument;
  playing ? Transport()->Play() : Transport()->Pause();
  return 0;
}

int kestrel_transport_playing() {
  return Transport() ? (Transport()->Playing() ? 1 : 0) : kBadArgument;
}

int kestrel_transport_set_speed(int index) {
  if (!Transport() || index < 0 || index >= static_cast<int>(Unit1::kReplaySpeeds.size()))
    return kBadArgument;
  Transport()->SetSpeed(index);
  return 0;
}

int kestrel_transport_speed() {
  return Transport() ? Transport()->SpeedIndex() : kBadArgument;
}

int kestrel_transport_elapse(double real_ms) {
  if (!Transport() || !(real_ms >= 0 && real_ms <= 9007199254740992.0)) return kBadArgument;
  return Transport()->Elapse(real_ms) ? 1 : 0;
}

double kestrel_transport_position() {
  return Transport() ? static_cast<double>(Transport()->Position()) : kBadArgument;
}

double kestrel_transport_end() {
  return Transport() ? static_cast<double>(Transport()->End()) : kBadArgument;
}

double kestrel_transport_frame() {
  return Transport() ? static_cast<double>(Transport()->Frame()) : kBadArgument;
}

double kestrel_transport_frame_moment() {
  return Transport() ? static_cast<double>(Transport()->FrameMoment()) : kBadArgument;
}

double kestrel_transport_serial() {
  return Transport() ? static_cast<double>(Transport()->Serial()) : kBadArgument;
}

double kestrel_transport_distance() {
  return Transport() ? Transport()->game().game().car.Dist : kBadArgument;
}

const char* kestrel_transport_display_json() {
  const Unit1::ReplayTransport* transport = Transport();
  if (!transport) return "";
  return Keep(
      The().transport_display,
      Unit1::web::DisplayJson(transport->display(), transport->Lit(), transport->FrameMoment(), 0));
}

const std::uint8_t* kestrel_transport_road_pixels() {
  State& state = The();
  if (!Transport()) return nullptr;
  if (state.transport_painted != Transport()->Serial()) {
    RoadCanvas canvas;
    Unit1::PaintRoad(Transport()->Road(), canvas);
    Unit1::web::ToRgba(canvas, state.transport_rgba);
    state.transport_painted = Transport()->Serial();
  }
  return state.transport_rgba;
}

// The latest road frame the game painted at the frame, into the second
// buffer: for tests, as kestrel_latest_road_pixels.
const std::uint8_t* kestrel_transport_latest_road_pixels() {
  if (!Transport()) return nullptr;
  RoadCanvas canvas;
  Unit1::PaintRoad(Transport()->display().road, canvas);
  Unit1::web::ToRgba(canvas, The().latest_rgba);
  return The().latest_rgba;
}

}  // extern "C"

// ---- The comparison: courses of scripts against each other.
extern "C" {

// The course of the script in the buffer, kept as the race (0) or the other
// race (1): its JSON, the parser's error's, or '' for a bad slot.
const char* kestrel_course(int slot, const char* name, int bytes, int snaps) {
  State& state = The();
  if (!Unit1::web::Comparison::Slot(slot)) return Keep(state.course, "");
  const Unit1::web::CheckedScript script = ScriptIn(name, bytes, snaps);
  if (!script.error.empty()) return Keep(state.course, Unit1::web::ScriptJson(script));
  state.comparison.Keep(slot, script.actions);
  return Keep(state.course, state.comparison.CourseJson(slot));
}

const char* kestrel_course_series(int slot) {
  if (!Unit1::web::Comparison::Slot(slot)) return "";
  return The().comparison.SeriesJson(slot).c_str();
}

const char* kestrel_splits_json() {
  return The().comparison.SplitsJson().c_str();
}

const char* kestrel_live_delta() {
  return Keep(The().live, The().comparison.LiveJson(*The().game));
}

}  // extern "C"
