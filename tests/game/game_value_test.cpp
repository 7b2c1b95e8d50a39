// A game is a value: games do not share anything, a copy plays on alone, and
// the race does not depend on anyone looking at the road.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/headless.h"
#include "road/scene.h"
#include "tests/game/races.h"

namespace Unit1 {
namespace {

// Everything a race shows and holds: what the handset shows after every
// event, and the whole game after every race tick.
struct Trace {
  std::vector<Display> after_each_event;
  std::vector<Game> after_each_tick;
  bool operator==(const Trace&) const = default;
};

// A headless game that follows its clicks and records its trace.
class Player {
 public:
  explicit Player(std::vector<Click> clicks) : clicks_(std::move(clicks)) { Hook(); }
  Player(const Player& other) : play(other.play), trace(other.trace), clicks_(other.clicks_) {
    Hook();
  }

  // Plays every click and timer event of millisecond `ms`.
  void Step(std::int64_t ms) { PlayMillisecond(play, clicks_, ms); }
  void PlayThrough(std::int64_t from, std::int64_t to) {
    for (std::int64_t ms = from; ms <= to; ++ms) Step(ms);
  }
  Trace Finished() const { return trace; }

  HeadlessGame play;
  Trace trace;
  // Paints the road whenever it changes, as a window would.
  bool painting = false;
  RoadCanvas canvas;

 private:
  void Hook() {
    play.after_event = [this](Painter) { trace.after_each_event.push_back(play.display()); };
    play.after_timer_event = [this](TimerId timer) {
      if (painting) PaintRoad(play.game().display.road, canvas);
      if (timer == TimerId::Timer5) trace.after_each_tick.push_back(play.game());
    };
  }
  std::vector<Click> clicks_;
};

Trace Alone(const std::vector<Click>& clicks) {
  Player player(clicks);
  player.PlayThrough(1, kRaceEnd);
  return player.Finished();
}

TEST(GameValue, TwoGamesPlayedInTurnsEachGiveTheirOwnRace) {
  const Trace shifter = Alone(kShifter);
  const Trace revver = Alone(kRevver);
  ASSERT_NE(shifter.after_each_tick.back().car.Dist, revver.after_each_tick.back().car.Dist);
  ASSERT_TRUE(revver.after_each_tick.back().car.Engine_Blown);

  Player first(kShifter), second(kRevver);
  for (std::int64_t ms = 1; ms <= kRaceEnd; ++ms) {
    first.Step(ms);
    second.Step(ms);
  }
  EXPECT_TRUE(first.Finished() == shifter);
  EXPECT_TRUE(second.Finished() == revver);
}

TEST(GameValue, ACopyMidRaceGoesOnExactlyAsTheOriginal) {
  const Trace alone = Alone(kShifter);
  // Copies taken as the original passes each moment; it plays on first.
  Player original(kShifter);
  std::vector<std::pair<std::int64_t, Player>> copies;
  std::int64_t from = 1;
  for (std::int64_t split : {1'000, 2'040, 2'830, 7'001, 20'000}) {
    original.PlayThrough(from, split);
    copies.emplace_back(split, original);
    from = split + 1;
  }
  original.PlayThrough(from, kRaceEnd);
  for (auto& [split, copy] : copies) {
    copy.PlayThrough(split + 1, kRaceEnd);
    EXPECT_TRUE(copy.Finished() == alone) << "copied at " << split << " ms";
  }
  EXPECT_TRUE(original.Finished() == alone) << "the copies left the original alone";
}

TEST(GameValue, PaintingTheRoadChangesNothingInTheRace) {
  for (const auto* clicks : {&kShifter, &kRevver}) {
    Player watched(*clicks);
    watched.painting = true;
    watched.PlayThrough(1, kRaceEnd);
    EXPECT_TRUE(watched.Finished() == Alone(*clicks));
    EXPECT_NE(watched.canvas.Pixel(64, 127), kWhite) << "the road was painted";
  }
}

}  // namespace
}  // namespace Unit1
