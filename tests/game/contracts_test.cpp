// The game's contracts, asserted where assertions are checked: the
// sanitized build.

#include <gtest/gtest.h>

#include <string>

#include "game/game.h"

namespace Unit1 {
namespace {

TEST(TextDeathTest, ACaptionLongerThanItHoldsIsAFault) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  const std::string fits(Text::kCapacity, '9');
  EXPECT_EQ(Text(fits).View(), fits);
  // One character past the capacity that the string above just filled, so the fault is pinned to
  // the exact limit.
  const std::string longer = fits + "9";
  EXPECT_DEATH(Text{longer}, "kCapacity");
#endif
}

TEST(GameDeathTest, RedrawsTheRoadWithItsStartOrFinishLineOnly) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  Game game;
  game.FormCreate();
  game.Redraw_Road(game.road.Finish_Line);
  EXPECT_EQ(game.display.road.last, game.road.Finish_Line);
  // Equal to the start line in value but a separate object, so the death shows that Redraw_Road
  // goes by which object it is given, not by its contents.
  const TLine3D copy = game.road.Start_Line;
  EXPECT_DEATH(game.Redraw_Road(copy), "Start_Line");
#endif
}

}  // namespace
}  // namespace Unit1
