// A race played as a person plays it: the real program on an X server, real
// pointer presses and releases through XTest, and what the screen shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the test command starts one)";
    ASSERT_TRUE(x.Connected()) << "cannot open the display";
    ASSERT_TRUE(x.HasXTest());
    straight_ = ReadBmp(ASSETS_DIR "/car_straight.bmp");
    ASSERT_FALSE(straight_.pixels.empty());
    handset_ = x.Launch(PROJECT1_PATH);
    ASSERT_NE(handset_, 0u) << "the handset window never appeared";
    ASSERT_TRUE(Session::WaitUntil([&] { return StraightCarShows(); }, 5000ms))
        << "the first frame never showed the car";
  }

  bool StraightCarShows() { return Shows(x.Grab(handset_, kCar), kCar, straight_); }

  Session x;
  Window handset_ = 0;
  Picture straight_;
};

// Whether some pixel of the region is the dashboard's pure yellow.
bool HasYellow(const Pixels& region) {
  for (unsigned long pixel : region)
    if ((pixel & 0xFFFFFF) == 0xFFFF00) return true;
  return false;
}

TEST_F(Play, AWholeSessionWithThePointer) {
  const Window w = handset_;

  // Before the start only key 5 lights.
  for (int key : {1, 2, 3, 4, 6}) {
    const Pixels dark = x.Grab(w, kKey[key]);
    x.PressAt(w, kKey[key]);
    EXPECT_FALSE(x.WaitFor(w, kKey[key], dark, true, 300ms)) << "key " << key << " lit";
    x.Button(1, false);
  }
  const Pixels key5_dark = x.Grab(w, kKey[5]);
  const Pixels dashboard_idle = x.Grab(w, kDashboard);
  x.PressAt(w, kKey[5]);
  EXPECT_TRUE(x.WaitFor(w, kKey[5], key5_dark, true)) << "key 5 does not light while held";
  x.Button(1, false);
  EXPECT_TRUE(x.WaitFor(w, kKey[5], key5_dark, false)) << "key 5 stays lit after the release";

  // The countdown runs and the race begins some two seconds later, when the
  // countdown digit goes.
  ASSERT_TRUE(HasYellow(x.Grab(w, kCountdown))) << "no countdown digit";
  EXPECT_TRUE(x.WaitFor(w, kDashboard, dashboard_idle, true, 3000ms)) << "no countdown";
  EXPECT_TRUE(Session::WaitUntil([&] { return !HasYellow(x.Grab(w, kCountdown)); }, 5000ms))
      << "the race never began";

  // Open the throttle and shift up: speed and revolutions on the dashboard.
  const Pixels revolutions_closed = x.Grab(w, kRevolutions);
  x.Click(w, kKey[2]);
  EXPECT_TRUE(x.WaitFor(w, kRevolutions, revolutions_closed, true)) << "the engine does not rev";
  const Pixels key3_dark = x.Grab(w, kKey[3]);
  x.PressAt(w, kKey[3]);
  EXPECT_TRUE(x.WaitFor(w, kKey[3], key3_dark, true)) << "key 3 does not light while held";
  const Pixels dashboard_before = x.Grab(w, kDashboard);
  x.Button(1, false);
  EXPECT_TRUE(x.WaitFor(w, kDashboard, dashboard_before, true)) << "the dashboard stands still";
  const Pixels road_standing = x.Grab(w, kRoad);
  EXPECT_TRUE(x.WaitFor(w, kRoad, road_standing, true)) << "the car does not move";

  // Change lane: the turned car shows for the slide, then the road lies
  // further left. Road canvas pixel (110, 73), window (150, 185), is road in
  // lane 1 and grass in lane 2.
  const Picture turned_right = ReadBmp(ASSETS_DIR "/car_right.bmp");
  ASSERT_FALSE(turned_right.pixels.empty());
  ASSERT_TRUE(StraightCarShows()) << "the straight car is not on the road";
  constexpr Rect kRoadEdgeProbe = {150, 185, 1, 1};
  constexpr unsigned long kGreen = 0x008000, kGrey = 0x808080;
  EXPECT_EQ(x.Grab(w, kRoadEdgeProbe).at(0) & 0xFFFFFF, kGrey);
  x.PressAt(w, kKey[6]);
  x.Button(1, false);
  // The turned car shows for some 45 ms only: grab as fast as the server answers.
  bool turned = false;
  for (const auto end = Clock::now() + 500ms; Clock::now() < end && !turned;)
    turned = Shows(x.Grab(w, kCar), kCar, turned_right);
  EXPECT_TRUE(turned) << "the car never showed turned";
  const auto on_grass = [&] { return (x.Grab(w, kRoadEdgeProbe).at(0) & 0xFFFFFF) == kGreen; };
  EXPECT_TRUE(Session::WaitUntil(on_grass)) << "the road did not move";
  EXPECT_TRUE(Session::WaitUntil([&] { return StraightCarShows(); }))
      << "the car did not straighten";

  // The About window opens, and OK hides it again.
  x.Click(w, kAboutButton);
  const Window about = x.WaitForWindow("About", 5s);
  ASSERT_NE(about, 0u) << "no About window";
  // The OK button takes clicks once it is drawn: its caption on its face.
  const auto ok_drawn = [&] {
    const Pixels ok = x.Grab(about, kAboutOk);
    return !ok.empty() &&
           std::any_of(ok.begin(), ok.end(), [&](unsigned long p) { return p != ok[0]; });
  };
  ASSERT_TRUE(Session::WaitUntil(ok_drawn, 5000ms)) << "the About window is not drawn";
  x.Click(about, kAboutOk);
  EXPECT_TRUE(Session::WaitUntil([&] { return !x.Viewable(about); }, 3000ms))
      << "OK did not hide the About window";

  // Closing the handset window ends the program.
  x.RequestClose(w);
  const auto status = x.WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "the program went on after its window closed";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// Whether the grabbed road shows the finish line: a run of its yellow across
// a row, longer than any that the dotted centre line makes.
bool ShowsFinishLine(const Pixels& road) {
  for (int y = 0; y < kRoad.h; ++y) {
    int run = 0;
    for (int x = 0; x < kRoad.w; ++x) {
      run = (road[y * kRoad.w + x] & 0xFFFFFF) == 0xFFFF00 ? run + 1 : 0;
      if (run >= 8) return true;
    }
  }
  return false;
}

// Timer3 paints the approaching finish line at the same milliseconds as
// Timer4 paints the centre line without it; the screen must show both kinds
// of frame, so that the line flickers in.
TEST_F(Play, TheFinishLineFlickersInOverTheLastHundredMetres) {
  const Window w = handset_;
  x.Click(w, kKey[5]);
  x.Click(w, kKey[2]);
  ASSERT_TRUE(Session::WaitUntil([&] { return !HasYellow(x.Grab(w, kCountdown)); }, 10000ms))
      << "the race never began";
  // Into first gear at once, then up a gear whenever the revolutions are high;
  // a slow clock only makes the shifts come at lower revolutions.
  const auto start = Clock::now();
  for (auto at : {0ms, 1300ms, 3100ms, 5300ms, 8100ms, 11400ms}) {
    std::this_thread::sleep_until(start + at);
    x.Click(w, kKey[3]);
  }

  // From well before 1900 m to the finish, where the road stands still.
  std::this_thread::sleep_until(start + 20s);
  std::vector<bool> finish_line_shown;
  Pixels last = x.Grab(w, kRoad);
  auto last_change = Clock::now();
  for (const auto end = start + 90s; Clock::now() < end && Clock::now() - last_change < 1500ms;) {
    Pixels road = x.Grab(w, kRoad);
    ASSERT_EQ(road.size(), std::size_t(kRoad.w * kRoad.h)) << "cannot grab the road";
    if (road != last) last_change = Clock::now();
    finish_line_shown.push_back(ShowsFinishLine(road));
    last = std::move(road);
    std::this_thread::sleep_for(3ms);
  }
  ASSERT_GE(Clock::now() - last_change, 1500ms) << "the race never finished";

  const auto first = std::find(finish_line_shown.begin(), finish_line_shown.end(), true);
  const auto after_last = std::find(finish_line_shown.rbegin(), finish_line_shown.rend(), true);
  ASSERT_TRUE(first != finish_line_shown.end()) << "the finish line never showed";
  const auto approach = std::distance(first, after_last.base());
  const auto with = std::count(first, after_last.base(), true);
  EXPECT_GE(with, 3) << "of " << approach << " grabs over the approach";
  EXPECT_GE(approach - with, 3) << "the finish line showed in all but " << approach - with << " of "
                                << approach << " grabs over the approach";
}

TEST_F(Play, ClosingTheHandsetEndsTheProgramWhileAboutIsOpen) {
  x.Click(handset_, kAboutButton);
  ASSERT_NE(x.WaitForWindow("About", 5s), 0u);
  x.RequestClose(handset_);
  const auto status = x.WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "the About window kept the program alive";
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
