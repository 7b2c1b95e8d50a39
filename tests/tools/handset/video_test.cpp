// racesim's video of a race is the handset window's own drawing: frames of
// the lossless file, decoded again, equal the pictures that a window driven
// through the same race, millisecond by millisecond, gives at the same
// refreshes; and a replay paused anywhere shows the video's frame at that
// millisecond, wherever the transport was moved and however it got there.

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/video/reading.h"
#include "tools/handset/replay.h"
#include "tools/replay/transport.h"
#include "tools/video/sampler.h"
#include "ui/application.h"
#include "ui/form1.h"

namespace {

namespace fs = std::filesystem;
using namespace Unit1;

std::vector<ScriptAction> Script(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  const ParsedScript parsed = ParseScript(file, true);
  EXPECT_FALSE(parsed.error) << path << ":" << parsed.error->line << ": " << parsed.error->message;
  return parsed.actions;
}

// A refresh of the window as a player would have seen it.
struct Seen {
  const Game& game;
  const TForm1& form;
  std::int64_t ms;
  const std::function<QImage()>& picture;
};

struct Moment {
  std::int64_t refresh = -1;
  QImage picture;
};

// The first refresh where `holds` holds, of a window driven through the
// script one millisecond at a time, each refresh after that millisecond's
// clicks and timers; none if the script ends first.
Moment FirstWhere(const std::vector<ScriptAction>& actions,
                  const std::function<bool(const Seen&)>& holds) {
  HeadlessGame play;
  TForm1 form{TForm1::Replay{}};
  form.Show(play.display(), Painter::FormCreate);
  play.after_event = [&](Painter painter) { form.Show(play.display(), painter); };
  const std::function<QImage()> picture = [&] {
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  std::size_t next = 0;
  std::int64_t refresh = 0;
  for (std::int64_t ms = 0; ms < actions.back().ms; ++ms) {
    play.AdvanceTo(ms);
    for (; next < actions.size() && actions[next].ms == ms; ++next) {
      const ScriptAction& action = actions[next];
      if (action.kind == ScriptAction::Kind::Key) play.ClickKey(action.key);
      for (const MouseEvent& event : action.mouse) play.Mouse(event);
    }
    play.RunThrough(ms);
    if (ms != RefreshMoment(refresh)) continue;
    form.Refresh();
    if (holds({play.game(), form, ms, picture})) return {refresh, picture()};
    ++refresh;
  }
  return {};
}

// The script up to refresh n, ending just after it: its video ends with
// that refresh, as the whole script's shows it.
std::vector<ScriptAction> Through(std::vector<ScriptAction> actions, std::int64_t refresh) {
  const std::int64_t end = RefreshMoment(refresh) + 1;
  std::erase_if(actions, [&](const ScriptAction& action) { return action.ms >= end; });
  ScriptAction last;
  last.ms = end;
  last.kind = ScriptAction::Kind::End;
  actions.push_back(last);
  return actions;
}

// What racesim --video writes, decoded again: the pixels of the frames
// `keep` names, by default only the last; the others only count.
video_reading::Decoded RacesimVideo(const std::vector<ScriptAction>& actions, const fs::path& dir,
                                    std::function<bool(std::int64_t)> keep = {}) {
  const fs::path path = dir / "race.mkv";
  video::Writer writer;
  EXPECT_TRUE(writer.Open(path, kFormClientWidth, kFormClientHeight, kRefreshesPerSecond))
      << writer.error();
  std::ostringstream rows;
  EXPECT_EQ(RecordHandsetVideo(actions, dir, writer, path, rows, {}), "");
  const std::int64_t frames = FrameCount(actions.back().ms);
  if (!keep) keep = [frames](std::int64_t frame) { return frame + 1 == frames; };
  return video_reading::Decode(path, kRefreshesPerSecond, [&](std::size_t frame) {
    return keep(static_cast<std::int64_t>(frame));
  });
}

// Pixels of a picture unlike the frame's.
int Different(const std::vector<std::uint32_t>& frame, const QImage& picture) {
  int different = 0;
  for (int y = 0; y < kFormClientHeight; ++y)
    for (int x = 0; x < kFormClientWidth; ++x)
      different += frame[y * kFormClientWidth + x] != picture.pixel(x, y);
  return different;
}

// A horizontal run of the road lines' yellow across the road below the
// dashboard: the finish line, which the centre line's dots never make.
bool ShowsAYellowCrossLine(const QImage& picture) {
  for (int y = 180; y < 240; ++y) {
    int run = 0;
    for (int x = 40; x < 168; ++x) {
      run = picture.pixel(x, y) == qRgb(255, 255, 0) ? run + 1 : 0;
      if (run >= 16) return true;
    }
  }
  return false;
}

struct MomentCase {
  const char* name;
  const char* script;
  // The moment: the first refresh where this holds.
  std::function<bool(const Seen&)> holds;
};

std::ostream& operator<<(std::ostream& out, const MomentCase& c) {
  return out << c.name;
}

// A test of a folder of its own for the video.
template <typename Case>
class InAFolder : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("handset_video_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

class HandsetVideo : public InAFolder<MomentCase> {};

TEST_P(HandsetVideo, FrameEqualsTheWindowsOwnPicture) {
  const MomentCase& c = GetParam();
  const std::vector<ScriptAction> actions = Script(c.script);
  ASSERT_FALSE(actions.empty());
  const Moment moment = FirstWhere(actions, c.holds);
  ASSERT_GE(moment.refresh, 0) << "the script never comes to the moment";

  const std::vector<ScriptAction> through = Through(actions, moment.refresh);
  const video_reading::Decoded video = RacesimVideo(through, dir_);
  ASSERT_EQ(video.error, "");
  ASSERT_EQ(static_cast<std::int64_t>(video.frames.size()), moment.refresh + 1);
  ASSERT_EQ(video.width, kFormClientWidth);
  ASSERT_EQ(video.height, kFormClientHeight);
  EXPECT_EQ(Different(video.frames.back(), moment.picture), 0)
      << "refresh " << moment.refresh << " at " << RefreshMoment(moment.refresh) << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HandsetVideo,
    ::testing::Values(
        MomentCase{"Countdown", RECORDED_TRACES_DIR "/full_race.script",
                   [](const Seen& s) { return s.game.display.Label6 == Text("2"); }},
        MomentCase{"LaneSlide", RECORDED_TRACES_DIR "/full_race.script",
                   [](const Seen& s) { return s.game.display.Image4_Visible; }},
        // Key 3 clicked at 5200 shows lit at that refresh, though released in
        // the same millisecond.
        MomentCase{"GearChangeWithTheKeyLit", RECORDED_TRACES_DIR "/full_race.script",
                   [](const Seen& s) { return s.ms >= 5200 && s.form.Image8.visible; }},
        MomentCase{"FinishApproachWithTheLine", DOCS_DIR "/fastest_race.script",
                   [](const Seen& s) {
                     return s.game.start.Finish_Near && ShowsAYellowCrossLine(s.picture());
                   }},
        MomentCase{"Finish", DOCS_DIR "/fastest_race.script",
                   [](const Seen& s) { return s.game.car.Dist >= 2000; }},
        MomentCase{"BlownEngine", RECORDED_TRACES_DIR "/blown_engine.script",
                   [](const Seen& s) { return s.game.display.Label5 == Text("Blown engine!"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A paused replay ---

// Milliseconds to stop at: the first and the last, frame edges, then moves
// at random both ways, far and near.
std::vector<std::int64_t> Stops(std::int64_t end, int count) {
  std::vector<std::int64_t> stops = {0, end, end - 1, 16, 17, end / 2, 1};
  std::mt19937 random(7);
  while (static_cast<int>(stops.size()) < count) {
    const bool near = stops.size() % 2 == 0;
    const std::int64_t ms =
        near ? stops.back() + std::uniform_int_distribution<int>(-400, 400)(random)
             : std::uniform_int_distribution<std::int64_t>(0, end)(random);
    stops.push_back(std::clamp<std::int64_t>(ms, 0, end));
  }
  return stops;
}

class PausedReplay : public InAFolder<const char*> {};

TEST_P(PausedReplay, ShowsTheFilmsFrameAtEveryStop) {
  const std::vector<ScriptAction> actions = Script(GetParam());
  ReplayTransport transport(actions);
  const std::vector<std::int64_t> stops = Stops(transport.End(), 60);
  std::set<std::int64_t> wanted;
  for (const std::int64_t ms : stops)
    wanted.insert(std::min(RefreshAt(ms), transport.Frames() - 1));
  const video_reading::Decoded film =
      RacesimVideo(actions, dir_, [&](std::int64_t frame) { return wanted.count(frame) != 0; });
  ASSERT_EQ(film.error, "");
  ASSERT_EQ(static_cast<std::int64_t>(film.frames.size()), transport.Frames());

  TForm1 form{TForm1::Replay{}};
  QImage picture(kFormClientWidth, kFormClientHeight, QImage::Format_RGB32);
  for (const std::int64_t ms : stops) {
    transport.SeekTo(ms);
    form.ShowFrame(transport.display(), transport.Road(), transport.Lit());
    form.render(&picture, QPoint(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const std::vector<std::uint32_t>& frame =
        film.frames[static_cast<std::size_t>(transport.Frame())];
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(Different(frame, picture), 0) << "at " << ms << " ms, frame " << transport.Frame();
  }
}

// The start, every gear, a lane change, the finish line's flicker: the
// frames of a whole race, which the core's tests follow in every race.
INSTANTIATE_TEST_SUITE_P(Films, PausedReplay, ::testing::Values(DOCS_DIR "/fastest_race.script"),
                         [](const auto&) { return std::string("FastestRace"); });

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrel::KeepFixedPixels();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
