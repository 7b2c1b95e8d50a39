#pragma once
// Random mouse and timer events against the headless game, from random points
// of a race, checking after every event what must always hold.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/headless.h"
#include "race/keys.h"
#include "race/race_car.h"
#include "road/road.h"
#include "road/scene.h"

namespace event_fuzz {

using namespace Unit1;
using Kind = MouseEvent::Kind;

// The keys' rectangles and stacking, written out again from the rules so
// that the router is checked against an independent reading of them.
struct Box {
  int left, top, width, height;
};
constexpr Box kKeyBox[6] = {{17, 329, 59, 37}, {74, 340, 60, 26}, {133, 327, 56, 38},
                            {18, 355, 58, 37}, {77, 366, 56, 29}, {132, 355, 57, 37}};
constexpr int kBottomToTop[6] = {2, 4, 1, 5, 6, 3};

int ModelKeyAt(int x, int y, const std::array<bool, 6>& available) {
  int found = 0;
  for (int key : kBottomToTop) {
    const Box& b = kKeyBox[key - 1];
    if (available[key - 1] && x >= b.left && x < b.left + b.width && y >= b.top &&
        y < b.top + b.height)
      found = key;
  }
  return found;
}

// What the press and release rules allow the lit pictures to be.
struct LitModel {
  std::array<bool, 6> lit{};
  int captured = 0;

  void Apply(const MouseEvent& e, const std::array<bool, 6>& available) {
    if (e.kind == Kind::Release) {
      if (e.button == MouseButton::Left) {
        if (captured) lit[captured - 1] = false;
        captured = 0;
      } else if (int key = ModelKeyAt(e.x, e.y, available)) {
        lit[key - 1] = false;
      }
      return;
    }
    const int key = ModelKeyAt(e.x, e.y, available);
    if (e.button == MouseButton::Left) captured = key;
    if (key) lit[key - 1] = true;
  }
};

// Draws every choice it makes from `next`: a seeded generator for long runs,
// or a fuzzing engine's bytes.
class Fuzzer {
 public:
  explicit Fuzzer(std::function<std::uint32_t()> next) : next_(std::move(next)) {}

  // Runs one episode from a fresh program; returns false on a broken rule.
  bool Episode(long events) {
    game_ = std::make_unique<HeadlessGame>();
    model_ = LitModel{};
    blown_seen_ = false;
    Prefix();
    last_dist_ = state().car.Dist;
    last_frames_ = game_->display().road_paints;
    for (long i = 0; i < events; ++i) {
      if (Pick(100) < 40) {
        MouseStep();
      } else {
        TimerStep();
      }
      ++events_run_;
      if (!Check()) return false;
    }
    return true;
  }

  long EventsRun() const { return events_run_; }
  long Repaints() const { return repaints_; }
  long Finishes() const { return finishes_; }
  long Blown() const { return blown_; }
  long OffRoadRepaints() const { return off_road_repaints_; }
  const std::string& Failure() const { return failure_; }

 private:
  int Pick(int n) { return static_cast<int>(next_() % static_cast<std::uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Pick(hi - lo + 1); }

  void Tick(int count) {
    for (int i = 0; i < count && game_->display().TimerOn(TimerId::Timer5); ++i)
      game_->Fire(TimerId::Timer5);
  }

  // A random way into a race: nothing, a countdown, or a drive of some length.
  void Prefix() {
    const int kind = Pick(4);
    if (kind == 0) return;
    game_->ClickKey(5);
    Tick(Between(0, 40));
    if (kind == 1) return;
    game_->ClickKey(2);
    const int gears = Between(1, 6);
    for (int g = 0; g < gears; ++g) {
      game_->ClickKey(3);
      Tick(Between(5, kind == 3 ? 120 : 30));
    }
    if (Pick(2)) game_->ClickKey(6);
  }

  std::pair<int, int> Point() {
    const int where = Pick(100);
    const Box& b = kKeyBox[Pick(6)];
    if (where < 45) return {b.left + Pick(b.width), b.top + Pick(b.height)};
    if (where < 60) {  // the overlap strips
      return Pick(2) ? std::pair{Between(18, 75), Between(355, 365)}
                     : std::pair{Between(133, 188), Between(355, 364)};
    }
    if (where < 80) {  // just on and beyond the edges
      const int dx = Between(-1, 1), dy = Between(-1, 1);
      return Pick(2) ? std::pair{b.left + dx, b.top + Pick(b.height)}
                     : std::pair{b.left + b.width - 1 + dx, b.top + b.height - 1 + dy};
    }
    return {Between(-60, 270), Between(-60, 570)};  // anywhere, outside the window too
  }

  void MouseStep() {
    const auto [x, y] = Point();
    const int b = Pick(10);
    const MouseButton button = b < 7   ? MouseButton::Left
                               : b < 9 ? MouseButton::Right
                                       : MouseButton::Middle;
    const int k = Pick(10);
    std::vector<MouseEvent> events;
    if (k < 4)
      events = {{Kind::Press, button, x, y}};
    else if (k < 8)
      events = {{Kind::Release, button, x, y}};
    else if (k < 9)
      events = {{Kind::DoubleClick, button, x, y}};
    else
      events = {{Kind::Press, button, x, y}, {Kind::Release, button, x, y}};
    for (const MouseEvent& e : events) {
      // Routed by the availability before the handlers run.
      model_.Apply(e, game_->display().keys.available);
      game_->Mouse(e);
      if (!CheckLit()) return;
    }
  }

  void TimerStep() {
    const int p = Pick(100);
    const auto timer = static_cast<TimerId>(p < 30 ? 4 : (p - 30) / 18);
    const int runs = Between(1, 6);
    for (int i = 0; i < runs && game_->display().TimerOn(timer); ++i) {
      game_->Fire(timer);
      if (timer == TimerId::Timer5) {
        if (!CheckAfterTick()) return;
      }
      if (!CheckFrame()) return;
    }
  }

  bool Fail(std::string what) {
    if (failure_.empty()) failure_ = std::move(what);
    return false;
  }

  bool CheckLit() {
    for (int key = 1; key <= 6; ++key)
      if (game_->display().lit[key - 1] != model_.lit[key - 1])
        return Fail("key " + std::to_string(key) + " lit state breaks the press/release rules");
    return true;
  }

  bool CheckAfterTick() {
    if (state().car.Dist > 2000) return Fail("Dist above 2000 after a tick");
    if (state().start.Race_On && state().car.Speed < 0) return Fail("negative Speed after Race");
    if (state().car.Dist < last_dist_) return Fail("Dist went down");
    if (state().car.Dist == 2000 && last_dist_ < 2000) ++finishes_;
    last_dist_ = state().car.Dist;
    return true;
  }

  // After any repaint, every visible pixel of the road is painted, as long as
  // the road lies where the fixed fill seeds find grass, grass and road: from
  // 20 units right to 170 left. Slides interrupted in the start-line phase can
  // carry it beyond; there the seeds land wrong by design.
  bool CheckFrame() {
    const std::uint32_t frames = game_->display().road_paints;
    if (frames == last_frames_) return true;
    last_frames_ = frames;
    ++repaints_;
    const double offset = state().road.Left_Edge.X1 + 25;
    if (offset > 20 || offset < -170) {
      ++off_road_repaints_;
      return true;
    }
    const RoadCanvas canvas = game_->RoadPicture();
    for (int y = 69; y < RoadCanvas::kSize; ++y)
      for (int x = 0; x < RoadCanvas::kSize; ++x)
        if (canvas.Pixel(x, y) == kWhite)
          return Fail("unpainted pixel " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }

  // What the availability table allows the keys to be, whatever happened.
  bool CheckAvailable() {
    const KeyAvailability& keys = game_->display().keys;
    if (keys[4] != keys[6]) return Fail("keys 4 and 6 available apart");
    const bool started = state().start.Counting || state().start.Race_On;
    if (keys[5] == started) return Fail("key 5 available after the start, or not before it");
    return true;
  }

  bool Check() {
    if (!failure_.empty()) return false;
    const RaceCar& car = state().car;
    const Road& road = state().road;
    if (!(car.Gear >= 0 && car.Gear <= 6 && car.Gear == std::floor(car.Gear)))
      return Fail("Gear " + std::to_string(car.Gear));
    if (car.Heat < 0 || car.Heat > 255 || car.Heat % 3 != 0)
      return Fail("Heat " + std::to_string(car.Heat));
    if (road.Lane < 1 || road.Lane > 4) return Fail("Lane " + std::to_string(road.Lane));
    if (road.Lane_Shift < -11 || road.Lane_Shift > 11)
      return Fail("Lane_Shift " + std::to_string(road.Lane_Shift));
    if (car.Dist < last_dist_) return Fail("Dist went down");
    last_dist_ = car.Dist;
    for (const TLine3D* line :
         {&road.Horizon, &road.Left_Edge, &road.Right_Edge, &road.Centre_Line, &road.Finish_Line})
      if (line->Z1 >= 500 || line->Z2 >= 500) return Fail("a road line reached the eye");
    if (car.Engine_Blown && !blown_seen_) {
      blown_seen_ = true;
      ++blown_;
    }
    return CheckAvailable() && CheckLit();
  }

  const Game& state() const { return game_->game(); }

  std::function<std::uint32_t()> next_;
  std::unique_ptr<HeadlessGame> game_;
  LitModel model_;
  double last_dist_ = 0;
  std::uint32_t last_frames_ = 0;
  bool blown_seen_ = false;
  long events_run_ = 0, repaints_ = 0, off_road_repaints_ = 0, finishes_ = 0, blown_ = 0;
  std::string failure_;
};

}  // namespace event_fuzz
