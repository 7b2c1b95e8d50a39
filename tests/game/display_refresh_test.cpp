// What a display refreshing sixty times a second shows of a running game:
// the finish line, painted only by Timer3 at the same milliseconds as
// Timer4's frames without it, flickers; a key lit between two refreshes
// shows lit once, and no key darkens while it is held.

#include "game/display_refresh.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/headless.h"
#include "tests/game/races.h"

namespace Unit1 {
namespace {

// The finish line lies on the canvas, whose last row is at depth 442, only
// in a frame that Timer3 painted over the last 100 m.
bool ShowsFinishLine(const RoadFrame& frame) {
  return frame.last.Z1 >= -450 && frame.last.Z1 < 443;
}

TEST(DisplayRefresh, TheFinishLineFlickersAsTheCarApproachesIt) {
  HeadlessGame play;
  DisplayRefresh refresh;
  refresh.AfterEvent(play.display(), Painter::FormCreate);
  int with = 0, without = 0, painted_with = 0;
  play.after_event = [&](Painter painter) {
    refresh.AfterEvent(play.display(), painter);
    painted_with += painter == Painter::Timer3 && ShowsFinishLine(play.display().road);
  };
  const auto count = [&](const RoadFrame& frame) { ++(ShowsFinishLine(frame) ? with : without); };
  for (std::int64_t ms = 1; ms <= kRaceEnd; ++ms) {
    PlayMillisecond(play, kShifter, ms);
    // A refresh every 1/60 s.
    if (ms * 60 / 1000 != (ms - 1) * 60 / 1000)
      if (auto shown = refresh.Refresh(); shown.frame && play.game().start.Finish_Near)
        count(*shown.frame);
  }
  ASSERT_GT(painted_with, 0) << "the race never brought in the finish line";
  EXPECT_GT(with, 10) << "the finish line never showed";
  EXPECT_GT(without, 10) << "the finish line showed in every frame";
}

// One key's presses and releases between refreshes, and what the display
// shows of it after each step.
struct LitCase {
  const char* name;
  std::string steps;    // L: an event leaves the key lit, D: dark, |: a refresh
  std::string shown;    // the key shown lit after each step, 1 or 0
  std::string pending;  // a refresh pending after each step, 1 or 0
};

void PrintTo(const LitCase& c, std::ostream* out) {
  *out << c.steps;
}

class LitKeys : public ::testing::TestWithParam<LitCase> {};

TEST_P(LitKeys, ShownLitUntilARefreshHasShownIt) {
  constexpr int kKey = 2;  // index 2 is key 3; the others stay dark
  const LitCase& c = GetParam();
  DisplayRefresh refresh;
  Display display;
  refresh.AfterEvent(display, Painter::FormCreate);
  refresh.Refresh();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i + 1) + " of " + c.steps);
    const bool before = refresh.LitShown()[kKey];
    if (c.steps[i] == '|') {
      const DisplayRefresh::Shown shown = refresh.Refresh();
      EXPECT_FALSE(shown.frame) << "no frame was painted";
      for (int k = 0; k < kKeyCount; ++k)
        EXPECT_EQ(shown.darkened[k], k == kKey && before && c.shown[i] == '0') << "key index " << k;
    } else {
      display.lit[kKey] = c.steps[i] == 'L';
      refresh.AfterEvent(display, Painter::Mouse);
    }
    EXPECT_EQ(refresh.Pending(), c.pending[i] == '1');
    for (int k = 0; k < kKeyCount; ++k)
      EXPECT_EQ(refresh.LitShown()[k], k == kKey && c.shown[i] == '1') << "key index " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayRefresh, LitKeys,
    ::testing::Values(LitCase{"HeldThroughARefreshDarkensAtItsRelease", "L|D", "110", "000"},
                      LitCase{"LetGoOfBetweenRefreshesShowsLitOnce", "LD||", "1110", "0110"},
                      LitCase{"PressedAgainBeforeItDarkensStaysLit", "LD|L|D", "111110", "011000"},
                      LitCase{"PressedAgainBeforeARefreshIsShownThen", "LDL|D", "11110", "01000"},
                      LitCase{"NeverLitNeverShown", "D|D", "000", "000"}),
    [](const auto& info) { return info.param.name; });

TEST(DisplayRefresh, AFramePaintedIsPendingUntilARefreshShowsIt) {
  HeadlessGame play;
  DisplayRefresh refresh;
  refresh.AfterEvent(play.display(), Painter::FormCreate);
  EXPECT_TRUE(refresh.Pending()) << "FormCreate's frame";
  EXPECT_EQ(refresh.Refresh().frame, play.display().road);
  EXPECT_FALSE(refresh.Pending());
  // An event that paints nothing leaves nothing to show.
  refresh.AfterEvent(play.display(), Painter::Timer4);
  EXPECT_FALSE(refresh.Pending());
  EXPECT_FALSE(refresh.Refresh().frame);
}

}  // namespace
}  // namespace Unit1
