// Which of the frames the game paints a display refresh shows: every painter
// gets its turn.

#include "game/shown_frames.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

namespace Unit1 {

void PrintTo(const RoadFrame& frame, std::ostream* out) {
  *out << "frame with its last line at depth " << frame.last.Z1;
}

namespace {

// A frame told apart from others by its last line's depth.
RoadFrame Frame(double depth) {
  RoadFrame frame;
  frame.last.Z1 = depth;
  return frame;
}

TEST(ShownFrames, NothingNewNothingShown) {
  ShownFrames shown;
  EXPECT_FALSE(shown.Refresh());
  shown.Painted(Painter::FormCreate, Frame(1));
  EXPECT_EQ(shown.Refresh(), Frame(1));
  EXPECT_FALSE(shown.Refresh()) << "a frame already shown came again";
}

TEST(ShownFrames, OnePainterShowsItsLatestFrame) {
  ShownFrames shown;
  for (int refresh = 0; refresh < 4; ++refresh) {
    for (int ms = 1; ms <= 16; ++ms) shown.Painted(Painter::Timer4, Frame(refresh * 100 + ms));
    EXPECT_EQ(shown.Refresh(), Frame(refresh * 100 + 16));
  }
}

// Painters at work between refreshes, and which of them each refresh shows.
struct TurnCase {
  const char* name;
  std::vector<Painter> painters;  // each paints every millisecond, in this order
  std::vector<Painter> shown;     // the painters of the first refreshes' frames
};

class Turns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turns, EachPainterInTurnWithItsLatestFrame) {
  ShownFrames shown;
  double depth = 0;
  for (Painter expected : GetParam().shown) {
    std::map<Painter, RoadFrame> latest;
    for (int ms = 0; ms < 16; ++ms)
      for (Painter painter : GetParam().painters) {
        latest[painter] = Frame(++depth);
        shown.Painted(painter, latest[painter]);
      }
    EXPECT_EQ(shown.Refresh(), latest[expected]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ShownFrames, Turns,
    ::testing::Values(TurnCase{"FinishAndCentreLine",
                               {Painter::Timer3, Painter::Timer4},
                               {Painter::Timer4, Painter::Timer3, Painter::Timer4,
                                Painter::Timer3}},
                      TurnCase{"ASlideAsWell",
                               {Painter::Timer2, Painter::Timer3, Painter::Timer4},
                               {Painter::Timer4, Painter::Timer3, Painter::Timer2, Painter::Timer4,
                                Painter::Timer3, Painter::Timer2}}),
    [](const auto& info) { return info.param.name; });

TEST(ShownFrames, APainterThatStopsLeavesTheOthersTheScreen) {
  ShownFrames shown;
  shown.Painted(Painter::Timer3, Frame(1));
  shown.Painted(Painter::Timer4, Frame(2));
  EXPECT_EQ(shown.Refresh(), Frame(2));
  shown.Painted(Painter::Timer4, Frame(3));
  EXPECT_EQ(shown.Refresh(), Frame(3)) << "Timer3's frame came back after it stopped painting";
}

}  // namespace
}  // namespace Unit1
