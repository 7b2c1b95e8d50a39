// A replay to study shows, wherever it is moved and however it got there,
// what the video of the same script shows at that millisecond.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/display_refresh.h"
#include "tools/replay/frames.h"
#include "tools/replay/script.h"
#include "tools/replay/transport.h"

namespace Unit1 {
namespace {

// Two showings of one script are compared frame by frame. Film runs the script once from start to
// end with a Filming sampler, which records what is shown at each refresh, and a ReplayTransport
// is then moved about and asked what it shows. The transport's frame number is the index into the
// film, so both must hold the same number of frames. The Playing tests use the transport alone and
// feed it real time through Elapse, so no clock is waited on.
std::vector<ScriptAction> Script(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  const ParsedScript parsed = ParseScript(file, true);
  EXPECT_FALSE(parsed.error) << path;
  return parsed.actions;
}

std::vector<ScriptAction> ScriptText(const std::string& text) {
  std::istringstream in(text);
  const ParsedScript parsed = ParseScript(in, false);
  EXPECT_FALSE(parsed.error) << text;
  return parsed.actions;
}

// What a frame shows.
struct Shown {
  Display display;
  RoadFrame road;
  std::array<bool, kKeyCount> lit;
  bool operator==(const Shown&) const = default;
};

// Every frame of the script's video as racesim films it: a screen told every
// event, refreshed at each of the sampler's moments.
class Filming : public Sampler {
 public:
  explicit Filming(std::int64_t end_ms) : end_ms_(end_ms) {}
  void Start(HeadlessGame& play) override {
    refresh_.AfterEvent(play.display(), Painter::FormCreate);
    // The hook keeps references to this object and to play, so both have to live through the whole
    // run.
    play.after_event = [this, &play](Painter painter) {
      refresh_.AfterEvent(play.display(), painter);
    };
    // Moments are sampled only before the end. A script ending at 0 would thus leave no frame, and
    // the first one is taken here instead.
    if (end_ms_ <= 0) Look(play, 0);
  }
  std::int64_t Moment(std::int64_t n) const override { return RefreshMoment(n); }
  std::string Look(HeadlessGame& play, std::int64_t) override {
    // A refresh does not yield a road frame every time; in between, the last one stays in road_
    // and is what the screen still shows.
    if (auto frame = refresh_.Refresh().frame) road_ = *frame;
    frames.push_back({play.display(), road_, refresh_.LitShown()});
    return "";
  }
  std::vector<Shown> frames;

 private:
  std::int64_t end_ms_;
  DisplayRefresh refresh_;
  RoadFrame road_;
};

// The list is taken by value because its snapshots are erased, and the caller's own has to stay
// whole for the transport.
std::vector<Shown> Film(std::vector<ScriptAction> actions) {
  // Snapshots change nothing shown, and would need a folder.
  std::erase_if(actions, [](const ScriptAction& a) { return a.kind == ScriptAction::Kind::Snap; });
  Filming filming(actions.back().ms);
  DiscardedRows rows;
  EXPECT_EQ(RunScript(actions, "", rows, {}, &filming), "");
  return filming.frames;
}

Shown ShownBy(const ReplayTransport& transport) {
  return {transport.display(), transport.Road(), transport.Lit()};
}

struct ScriptCase {
  const char* name;
  const char* path;
};
std::ostream& operator<<(std::ostream& out, const ScriptCase& c) {
  return out << c.name;
}

class Seeking : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Seeking, EveryMillisecondShowsTheVideosFrame) {
  const std::vector<ScriptAction> actions = Script(GetParam().path);
  const std::vector<Shown> film = Film(actions);
  ReplayTransport transport(actions);
  ASSERT_EQ(transport.Frames(), static_cast<std::int64_t>(film.size()));
  ASSERT_EQ(transport.End(), actions.back().ms);

  // The first and the last, the end, every frame's edges, then moves at
  // random both ways, far and near.
  const std::int64_t end = transport.End();
  std::vector<std::int64_t> moves = {0, end, end - 1, 0, end / 2, 1, end - 17, 16, 17};
  // The seed is fixed, so a failing move comes back on the next run with the same standard
  // library.
  std::mt19937 random(20270104);
  for (int i = 0; i < 300; ++i)
    moves.push_back(std::uniform_int_distribution<std::int64_t>(0, end)(random));
  for (int i = 0; i < 100; ++i) {
    // Each near move starts from the one before, at most 700 ms or 42 frames away, and is clamped
    // to the replay.
    const std::int64_t near = moves.back() + std::uniform_int_distribution<int>(-700, 700)(random);
    moves.push_back(std::clamp<std::int64_t>(near, 0, end));
  }
  for (const std::int64_t ms : moves) {
    transport.SeekTo(ms);
    // The end lies past the last frame: a replay of 1000 ms has frames 0 to 59, and refresh 60
    // would fall on 1000 itself. The minimum holds such a position at frame 59.
    const std::int64_t frame = std::min(RefreshAt(ms), transport.Frames() - 1);
    // The position stays on the exact millisecond asked for, while FrameMoment gives the start of
    // the frame shown: 16 ms still shows frame 0, whose moment is 0.
    ASSERT_EQ(transport.Position(), ms);
    ASSERT_EQ(transport.Frame(), frame) << ms;
    ASSERT_EQ(transport.FrameMoment(), RefreshMoment(frame));
    ASSERT_TRUE(ShownBy(transport) == film[static_cast<std::size_t>(frame)])
        << "at " << ms << " ms, frame " << frame;
  }
}

TEST_P(Seeking, StepsGoFrameByFrameBothWays) {
  const std::vector<ScriptAction> actions = Script(GetParam().path);
  const std::vector<Shown> film = Film(actions);
  ReplayTransport transport(actions);
  const std::int64_t last = transport.Frames() - 1;
  for (std::int64_t frame = 0; frame <= last; ++frame) {
    ASSERT_EQ(transport.Frame(), frame);
    ASSERT_EQ(transport.Position(), RefreshMoment(frame));
    ASSERT_TRUE(ShownBy(transport) == film[static_cast<std::size_t>(frame)]) << frame;
    transport.StepFrames(1);
  }
  ASSERT_EQ(transport.Frame(), last) << "held at the last frame";
  // Back, one at a time, over copies kept and between them.
  for (std::int64_t frame = last; frame >= std::max<std::int64_t>(0, last - 200); --frame) {
    ASSERT_EQ(transport.Frame(), frame);
    ASSERT_TRUE(ShownBy(transport) == film[static_cast<std::size_t>(frame)]) << frame;
    transport.StepFrames(-1);
  }
  transport.StepFrames(-5 * transport.Frames());
  EXPECT_EQ(transport.Frame(), 0);
  EXPECT_TRUE(ShownBy(transport) == film[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Races, Seeking,
    ::testing::Values(ScriptCase{"FullRace", RECORDED_TRACES_DIR "/full_race.script"},
                      ScriptCase{"BlownEngine", RECORDED_TRACES_DIR "/blown_engine.script"},
                      ScriptCase{"GearboxPlay", RECORDED_TRACES_DIR "/gearbox_play.script"},
                      ScriptCase{"FastestRace", DOCS_DIR "/fastest_race.script"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Seeking, BackRunsNoMoreThanTheStretchFromTheCopyBefore) {
  ReplayTransport transport(Script(RECORDED_TRACES_DIR "/full_race.script"));
  transport.SeekTo(transport.End());
  const std::int64_t to_end = transport.RefreshesRun();
  EXPECT_EQ(to_end, transport.Frames()) << "every frame once on the way";
  // Counts frame 0 and every further multiple of kFramesBetweenCopies up to the last frame; the -
  // 1 keeps a replay of exactly that many frames at one copy.
  EXPECT_EQ(transport.CopiesKept(),
            static_cast<std::size_t>((transport.Frames() - 1) / kFramesBetweenCopies + 1));
  // The moves go both ways. Forward ones are held to the same bound, since the copies made on the
  // way to the end already cover the whole replay.
  for (const std::int64_t ms : {0, 29000, 12345, 59000, 100}) {
    const std::int64_t before = transport.RefreshesRun();
    transport.SeekTo(ms);
    EXPECT_LE(transport.RefreshesRun() - before, kFramesBetweenCopies) << ms;
  }
  EXPECT_EQ(transport.CopiesKept(),
            static_cast<std::size_t>((transport.Frames() - 1) / kFramesBetweenCopies + 1))
      << "going back keeps no more copies";
}

TEST(Seeking, AScriptEndingAtOnceShowsTheProgramAsItStarts) {
  // With the end at 0, the film holds the single look taken in Filming's Start.
  const std::vector<ScriptAction> actions = ScriptText("0 key 5\n0 end\n");
  const std::vector<Shown> film = Film(actions);
  ASSERT_EQ(film.size(), 1u);
  ReplayTransport transport(actions);
  EXPECT_EQ(transport.Frames(), 1);
  EXPECT_TRUE(ShownBy(transport) == film[0]);
  transport.SeekTo(1000);
  transport.StepFrames(3);
  EXPECT_EQ(transport.Position(), 0);
  EXPECT_TRUE(ShownBy(transport) == film[0]);
  transport.Play();
  EXPECT_FALSE(transport.Playing()) << "nothing to play";
}

// --- Play, pause and speed ---

TEST(Playing, MovesAtEachSpeedByReplayTimeOverRealTime) {
  const std::vector<ScriptAction> actions = Script(RECORDED_TRACES_DIR "/full_race.script");
  // Replay milliseconds after a second of real time, in steps of a 60 Hz page.
  const std::array<std::int64_t, kReplaySpeeds.size()> expected = {250, 500, 1000, 2000, 4000};
  for (int speed = 0; speed < static_cast<int>(kReplaySpeeds.size()); ++speed) {
    ReplayTransport transport(actions);
    transport.SetSpeed(speed);
    transport.SeekTo(5000);
    transport.Play();
    // At a quarter speed one step is 1000 / 60 / 4, or about 4.17 ms. Dropping the fraction each
    // time would give 60 * 4 = 240 instead of 250, which the bounds below would catch.
    for (int step = 0; step < 60; ++step) transport.Elapse(1000.0 / 60);
    // Parts of a millisecond add up: at most one is still to come.
    EXPECT_GE(transport.Position() - 5000, expected[speed] - 1) << speed;
    EXPECT_LE(transport.Position() - 5000, expected[speed]) << speed;
    EXPECT_TRUE(transport.Playing());
  }
}

TEST(Playing, PausedItStaysAndAtTheEndItStops) {
  ReplayTransport transport(Script(RECORDED_TRACES_DIR "/blown_engine.script"));
  EXPECT_FALSE(transport.Playing());
  EXPECT_FALSE(transport.Elapse(1000));
  EXPECT_EQ(transport.Position(), 0);

  transport.Play();
  EXPECT_TRUE(transport.Elapse(1000));
  EXPECT_EQ(transport.Position(), 1000);
  // 1000 ms is the moment of frame 60, so one step on and one back land on 1000 again, not on a
  // rounded neighbour.
  transport.StepFrames(1);
  EXPECT_FALSE(transport.Playing()) << "a frame step pauses";
  transport.StepFrames(-1);
  EXPECT_EQ(transport.Position(), 1000);
  transport.Play();
  transport.Pause();
  EXPECT_FALSE(transport.Elapse(1000));
  EXPECT_EQ(transport.Position(), 1000);

  // An index outside the table of speeds is held at its nearest end.
  transport.SetSpeed(99);
  EXPECT_EQ(transport.SpeedIndex(), static_cast<int>(kReplaySpeeds.size()) - 1);
  transport.SetSpeed(-3);
  EXPECT_EQ(transport.SpeedIndex(), 0);
  transport.SetSpeed(kNormalSpeed);

  transport.TogglePlay();
  transport.Elapse(1e9);
  EXPECT_EQ(transport.Position(), transport.End());
  EXPECT_EQ(transport.Frame(), transport.Frames() - 1);
  EXPECT_FALSE(transport.Playing()) << "stopped at the end";
  transport.Play();
  EXPECT_TRUE(transport.Playing());
  EXPECT_EQ(transport.Position(), 0) << "from the end, play starts again";
}

TEST(Playing, ShowsANewSerialOnlyForANewFrame) {
  ReplayTransport transport(Script(RECORDED_TRACES_DIR "/at_rest.script"));
  const std::uint64_t first = transport.Serial();
  transport.SeekTo(5);  // still frame 0
  EXPECT_EQ(transport.Serial(), first);
  // Frame 1 begins at 17 ms, 1000 / 60 rounded. Only a different serial is asked for, not the next
  // higher one.
  transport.SeekTo(17);
  EXPECT_NE(transport.Serial(), first);
}

}  // namespace
}  // namespace Unit1
