// racesim --video and --watch as their users call them: every format read
// back by ffprobe, the rows unchanged, and one clear message for each bad
// input, told before the race runs and leaving no file behind.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/command_test.h"
#include "tests/tools/video/reading.h"

namespace {

using command_test::Outcome;
namespace fs = std::filesystem;

// Starts, opens the throttle, shifts up; ends at 1.5 s: 90 refreshes.
constexpr const char* kScript = "10 key 5\n100 key 2\n1000 key 3\n1500 end\n";
constexpr int kFrames = 90;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Qt's note that XDG_RUNTIME_DIR is not set says nothing of racesim's;
// the rest of standard error is racesim's own.
std::string RacesimsOwn(const std::string& err) {
  std::string own;
  std::size_t from = 0;
  while (from < err.size()) {
    const std::size_t end = std::min(err.find('\n', from), err.size());
    const std::string line = err.substr(from, end - from);
    if (line.rfind("QStandardPaths:", 0) != 0) own += line + "\n";
    from = end + 1;
  }
  return own;
}

class RacesimVideo : public command_test::CommandTest {
 protected:
  Outcome Racesim(const std::string& args) {
    return Run(std::string(RACESIM_PATH) + " " + args + " " + script_.string());
  }
  void SetUp() override {
    CommandTest::SetUp();
    script_ = Write("script.txt", kScript);
  }
  fs::path script_;
};

struct FormatCase {
  const char* extension;
  const char* codec;
  int height;  // 4:2:0 pads the odd height with a copy of the last row
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
  return out << c.extension;
}

class RacesimVideoFormat : public RacesimVideo, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RacesimVideoFormat, LastsAsLongAsTheScriptAndLeavesTheRowsAsTheyAre) {
  const FormatCase& c = GetParam();
  const fs::path video = dir_ / (std::string("race") + c.extension);
  const Outcome plain = Racesim("");
  const Outcome filmed = Racesim("--video " + video.string());
  ASSERT_EQ(filmed.exit_code, 0) << filmed.err;
  EXPECT_EQ(filmed.out, plain.out);
  EXPECT_EQ(RacesimsOwn(filmed.err), "") << "no progress line off a terminal";

  auto probe = video_reading::Probe(video);
  ASSERT_FALSE(probe.empty()) << "ffprobe cannot read " << video;
  EXPECT_EQ(probe["codec_name"], c.codec);
  EXPECT_EQ(probe["width"], "206");
  EXPECT_EQ(probe["height"], std::to_string(c.height));
  EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFrames));
  EXPECT_NEAR(std::stod(probe["packets_start"]), 0.0, 1e-3);
  // APNG's reader counts in 1/100000 s, 1667 a frame.
  EXPECT_NEAR(std::stod(probe["packets_end"]), 1.5, 2e-3);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"script.txt", "out", "err", video.filename()}));
}

INSTANTIATE_TEST_SUITE_P(Formats, RacesimVideoFormat,
                         ::testing::Values(FormatCase{".mp4", "h264", 504},
                                           FormatCase{".webm", "vp9", 504},
                                           FormatCase{".mkv", "ffv1", 503},
                                           FormatCase{".png", "apng", 503}));

// ---- Bad input: one line, no rows, nothing left -----------------------------

struct BadVideo {
  const char* name;
  // The arguments before the script; DIR stands for the test's folder.
  std::string args;
  int exit_code;
  std::vector<const char*> message_holds;
  // Run as a user without root's right to write anywhere.
  bool as_nobody = false;
};

std::ostream& operator<<(std::ostream& out, const BadVideo& c) {
  return out << c.name;
}

class RacesimVideoRejects : public RacesimVideo, public ::testing::WithParamInterface<BadVideo> {};

TEST_P(RacesimVideoRejects, BeforeTheRaceWithOneMessage) {
  const BadVideo& c = GetParam();
  fs::create_directory(dir_ / "folder.mkv");
  fs::create_directory(dir_ / "closed");
  fs::permissions(dir_ / "closed", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir_, fs::perms::others_all, fs::perm_options::add);
  fs::permissions(script_, fs::perms::others_read, fs::perm_options::add);
  std::string args = c.args;
  for (std::size_t at; (at = args.find("DIR")) != std::string::npos;)
    args.replace(at, 3, dir_.string());
  const std::set<std::string> before = Entries(dir_);
  const std::string prefix =
      c.as_nobody && geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const Outcome run = Run(prefix + RACESIM_PATH + " " + args + " " + script_.string());
  EXPECT_EQ(run.exit_code, c.exit_code);
  EXPECT_EQ(run.out, "") << "the race ran";
  const std::string err = RacesimsOwn(run.err);
  EXPECT_EQ(LineCount(err), 1u) << err;
  EXPECT_EQ(err.rfind("racesim: ", 0), 0u) << err;
  for (const char* part : c.message_holds) EXPECT_NE(err.find(part), std::string::npos) << err;
  std::set<std::string> after = Entries(dir_);
  after.erase("out");
  after.erase("err");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(fs::is_empty(dir_ / "closed"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder.mkv"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RacesimVideoRejects,
    ::testing::Values(
        BadVideo{"UnknownExtension", "--video DIR/race.avi", 2, {"\".avi\"", ".mp4, .webm"}},
        BadVideo{"NoExtension", "--video DIR/race", 2, {"no extension", ".mkv, .png"}},
        BadVideo{"MissingFolder", "--video DIR/absent/race.mp4", 2, {"No such file or directory"}},
        BadVideo{"FolderAsPath", "--video DIR/folder.mkv", 2, {"is a folder"}},
        BadVideo{"Unwritable", "--video DIR/closed/race.webm", 2, {"Permission denied"}, true},
        BadVideo{"EmptyFile", "--video ''", 2, {"--video needs a file"}},
        BadVideo{"Twice", "--video DIR/a.mp4 --video DIR/b.mp4", 2, {"given twice"}},
        BadVideo{"WithWatch", "--video DIR/a.mp4 --watch", 2, {"do not go together"}},
        BadVideo{"WatchTwice", "--watch --watch", 2, {"given twice"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacesimVideo, AFullDiskIsAnErrorAndLeavesNoFile) {
  // A limit on file size stands in for the full disk: writes past it fail.
  const fs::path video = dir_ / "race.mkv";
  const Outcome run = Run("bash -c 'ulimit -f 200; exec " + std::string(RACESIM_PATH) +
                          " --video " + video.string() + " " + script_.string() + "'");
  EXPECT_EQ(run.exit_code, 1);
  const std::string err = RacesimsOwn(run.err);
  EXPECT_EQ(LineCount(err), 1u) << err;
  EXPECT_NE(err.find("racesim: cannot write video " + video.string() + ": "), std::string::npos)
      << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"script.txt", "out", "err"}));
}

TEST_F(RacesimVideo, ShowsItsProgressOnATerminalOnly) {
  const fs::path video = dir_ / "race.mp4";
  // `script` gives racesim a terminal for its standard error.
  const Outcome run = Run("script -qec '" + std::string(RACESIM_PATH) + " --video " +
                          video.string() + " " + script_.string() + " >/dev/null' /dev/null");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("\rracesim: race.mp4: 0.0 of 1.5 s"), std::string::npos) << run.out;
  // The line is wiped at the end.
  const std::size_t wiped = run.out.rfind('\r', run.out.size() - 2);
  ASSERT_NE(wiped, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(wiped), "\r" + std::string(31, ' ') + "\r") << run.out;
  EXPECT_TRUE(fs::exists(video));
}

TEST_F(RacesimVideo, FilmsTheScriptsRaceBesideTheSplitTable) {
  // The other race lasts twice as long: the film is the script's.
  const fs::path video = dir_ / "race.mkv";
  const fs::path other = Write("other.txt", "10 key 5\n100 key 2\n3000 end\n");
  const Outcome run = Racesim("--splits " + other.string() + " --video " + video.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 7), "metres,") << run.out;
  EXPECT_EQ(video_reading::Probe(video)["nb_read_frames"], std::to_string(kFrames));
}

#if RACESIM_CAN_PLOT
// The plot and the video share the one Qt application a process may hold:
// both files are written and the run ends cleanly.
TEST_F(RacesimVideo, FilmsAndPlotsInOneRun) {
  const Outcome plain = Racesim("");
  const Outcome run = Racesim("--video " + (dir_ / "race.mkv").string() + " --plot " +
                              (dir_ / "race.png").string());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(RacesimsOwn(run.err), "");
  EXPECT_EQ(video_reading::Probe(dir_ / "race.mkv")["nb_read_frames"], std::to_string(kFrames));
  EXPECT_EQ(command_test::ReadFile(dir_ / "race.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}
#endif

TEST_F(RacesimVideo, WatchingWithoutADisplaySaysSoInOneLine) {
  const Outcome run = Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                          std::string(RACESIM_PATH) + " --watch " + script_.string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "racesim: No display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is "
            "set.\n");
}

}  // namespace
