// racesim as its users call it: a script in, CSV out, clear errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/command_test.h"

namespace {

using command_test::Outcome;
using command_test::ReadFile;
namespace fs = std::filesystem;

// Turns output into rows to count and index. The last newline opens no further row, and no output
// at all gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Racesim : public command_test::CommandTest {
 protected:
  // Runs racesim on the script with the given arguments before it.
  Outcome Play(const std::string& script, const std::string& args = "") {
    // Rejected scripts are reported by file name and line, so the ".txt:1:" in the table below
    // depends on this name's ending.
    const fs::path script_path = Write("script.txt", script);
    // Options stand before the script's path and are split by the shell, which is how "--snap-dir"
    // and its folder fit in one string.
    return Run(std::string(RACESIM_PATH) + " " + args + " " + script_path.string());
  }
};

// Tests below pick fields by their place in this list: keys and timers stand side by side, and
// Left_Edge_X1 is last.
constexpr const char* kHeader =
    "ms,Counting,Race_On,Finish_Near,Countdown,Speed,Gear,Rpm,Dist,Heat,Race_Time,Throttle,Lane,"
    "Lane_Shift,Label1,Label2,Label5,Label6,Label6_visible,Label7,Label8,Edit4,ProgressBar1,"
    "Image18_top,keys,timers,cars,Start_Z1,Finish_Z1,Centre_Z1,Left_Edge_X1";

TEST_F(Racesim, PrintsARowForEveryRaceTickIdleOnesIncluded) {
  const Outcome run = Play("# nothing pressed\n\n600 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = Lines(run.out);
  // One row for each 60 ms up to and including 600, which is 10, plus the header.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], kHeader);
  // With no key pressed, Counting stays 0 and all five timers are on. The empty field is Label5.
  EXPECT_EQ(lines[1],
            "60,0,0,0,0,0,0,0,0,0,0,NUL,1,0,0:0,0,,0,1,0 km/h,0,0,0,-32,000010,11111,100,350,"
            "-450,-450,-25");
  EXPECT_EQ(lines[10].substr(0, 4), "600,");
}

TEST_F(Racesim, TheRaceStartsOnTheThirtyFourthTick) {
  const Outcome run = Play("10 key 5\n2040 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 35u);
  // The last row before the start: 33 steps of 0.12 make a Countdown of 3.96.
  EXPECT_EQ(lines[33],
            "1980,1,0,0,3.9600000000000026,0,0,0,0,0,0,NUL,1,0,0:0,0,,3,1,0 km/h,0,0,0,-32,010000,"
            "11111,100,350,-450,-450,-25");
  // One step later Countdown is 4.08, Race_On is 1 and Race_Time has its first 0.06 s. The numbers
  // are compared as printed text, down to the last digit.
  EXPECT_EQ(lines[34],
            "2040,1,1,0,4.0800000000000027,0,0,0,0,0,0.059999999999999998,NUL,1,0,0:5,0,,4,0,"
            "0 km/h,0,0,0,-32,111101,11101,100,350,-450,-450,-25");
}

// Each check reads the start of the first tick's row, the time and then Counting, to see whether
// the countdown began.
TEST_F(Racesim, MouseActionsGoThroughTheKeypad) {
  // A click at key 5's centre starts, a right click there does nothing, and
  // a press on key 5 released outside it does nothing either.
  EXPECT_EQ(Lines(Play("10 click 105 380\n60 end\n").out)[1].substr(0, 5), "60,1,");
  EXPECT_EQ(
      Lines(Play("10 press 105 380 right\n11 release 105 380 right\n60 end\n").out)[1].substr(0, 5),
      "60,0,");
  EXPECT_EQ(Lines(Play("10 press 105 380\n11 release 300 380\n60 end\n").out)[1].substr(0, 5),
            "60,0,");
  // The release after a double click does not count as a click, although it is on the key.
  EXPECT_EQ(Lines(Play("10 dblclick 105 380\n11 release 105 380\n60 end\n").out)[1].substr(0, 5),
            "60,0,");
}

TEST_F(Racesim, AFullRaceEndsAtTheFinish) {
  const Outcome run = Play(
      "10 key 5\n2100 key 2\n2200 key 3\n3000 key 3\n4000 key 3\n5000 key 6\n5500 key 3\n"
      "6000 key 3\n7000 key 3\n60000 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = Lines(run.out);
  const std::string& last = lines.back();
  // Label7, Label8 and Edit4 as they stand in the last row: the speed is back to 0 and Edit4 holds
  // 2000.
  EXPECT_NE(last.find(",0 km/h,0,2000,"), std::string::npos) << last;
  EXPECT_NE(last.find(",-52,000000,11100,"), std::string::npos) << last;
  // rfind leaves just the last column, Left_Edge_X1, which is -25 while Lane is 1.
  EXPECT_EQ(last.substr(last.rfind(',') + 1), "-75") << "in lane 2";
}

// Key 2 goes in during the countdown and no key 3 follows. By 30 s the engine must have blown.
TEST_F(Racesim, ABlownEngineStopsEveryTimer) {
  const Outcome run = Play("10 key 5\n20 key 2\n30000 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string last = Lines(run.out).back();
  EXPECT_NE(last.find(",Blown engine!,"), std::string::npos) << last;
  // The keys read as they do when a race starts, while each of the five timers is 0.
  EXPECT_NE(last.find(",111101,00000,"), std::string::npos) << last;
}

TEST_F(Racesim, SnapshotsAreWrittenAsPngsOfTheRoad) {
  const Outcome run = Play("10 key 5\n2040 snap start\n2040 end\n", "--snap-dir " + dir_.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string png = ReadFile(dir_ / "start.png");
  // An assertion, not an expectation: the slices below need the signature and the whole IHDR
  // chunk, 8 + 25 bytes.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Bytes 8 to 11 hold the chunk's length, so its type begins at 12 and the picture's width at 16.
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // The size is passed because the text holds zero bytes, which would otherwise end it.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8)) << "128 x 128";
  const Outcome again =
      Play("10 key 5\n2040 snap again\n2040 end\n", "--snap-dir " + dir_.string());
  EXPECT_EQ(ReadFile(dir_ / "again.png"), png) << "the same race paints the same frame";
}

TEST_F(Racesim, ReadsTheScriptFromStandardInput) {
  // The doubled backslash leaves \n for printf to turn into the newline. "-" in place of a path
  // makes racesim read the script from the pipe.
  const std::string command = std::string("printf '120 end\\n' | ") + RACESIM_PATH + " - 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  for (int c; (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
  // The status of the pipeline's last command, racesim, so 0 means that it accepted the script.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(Lines(out).size(), 3u);
}

// Races recorded with racesim, with the frames they snap: any change to the
// game's numbers, texts, keys, timers or pixels shows here.
class RecordedRace : public Racesim, public ::testing::WithParamInterface<const char*> {};

// Plays a stored script again and compares the CSV and the frames byte for byte, so a change in
// how numbers are printed counts as a difference too.
TEST_P(RecordedRace, ReplaysToTheSameTraceAndFrames) {
  const fs::path recorded = RECORDED_TRACES_DIR;
  const std::string name = GetParam();
  const Outcome run = Play(ReadFile(recorded / (name + ".script")), "--snap-dir " + dir_.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out == ReadFile(recorded / (name + ".csv"))) << "the trace differs";
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // The snapshots share the test's folder with the script Play writes there, and only pictures
    // have a recorded counterpart.
    if (entry.path().extension() != ".png") continue;
    EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(recorded / entry.path().filename()))
        << entry.path().filename() << " differs";
  }
}

// A new race needs its name here and its .script, .csv and snapped .png files among the recorded
// traces.
INSTANTIATE_TEST_SUITE_P(Scripts, RecordedRace,
                         ::testing::Values("full_race", "blown_engine", "gearbox_play", "at_rest"));

struct BadInput {
  const char* name;
  const char* script;
  // Placed before the script's path. The one word "DIR" is replaced in the test by --snap-dir and
  // the test's folder.
  const char* args;
  const char* where;  // what the message must hold: the line, or the folder
};

// Lets GoogleTest print a failing case by name instead of as bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

class RacesimRejects : public Racesim, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RacesimRejects, WithOneMessageAndNoRows) {
  const BadInput& c = GetParam();
  std::string args = c.args;
  if (args == "DIR") args = "--snap-dir " + dir_.string();
  const Outcome run = Play(c.script, args);
  EXPECT_EQ(run.exit_code, 2);
  // Nothing on standard output, even when the fault is on the last line: "ActionAfterEnd" has two
  // good lines before it and must still print no row.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RacesimRejects,
    ::testing::Values(BadInput{"Malformed", "10 key 5\nsoon key 2\n100 end\n", "", ".txt:2:"},
                      BadInput{"MissingAction", "# start\n10\n100 end\n", "", ".txt:2:"},
                      BadInput{"UnknownAction", "10 key 5\n20 honk\n100 end\n", "", ".txt:2:"},
                      BadInput{"KeyOutOfRange", "10 key 7\n100 end\n", "", ".txt:1:"},
                      BadInput{"KeyNotANumber", "10 key five\n100 end\n", "", ".txt:1:"},
                      BadInput{"TimeGoingBack", "20 key 5\n10 key 2\n100 end\n", "", ".txt:2:"},
                      BadInput{"NegativeTime", "-10 key 5\n100 end\n", "", ".txt:1:"},
                      BadInput{"SnapWithoutFolder", "10 snap a\n100 end\n", "", ".txt:1:"},
                      BadInput{"SnapOutsideTheFolder", "10 snap ../a\n100 end\n", "DIR", ".txt:1:"},
                      BadInput{"MissingEnd", "10 key 5\n100 key 2\n", "", "no 'end'"},
                      BadInput{"ActionAfterEnd", "10 key 5\n100 end\n200 key 2\n", "", ".txt:3:"},
                      BadInput{"BadCoordinate", "10 click 1.5 20\n100 end\n", "", ".txt:1:"},
                      BadInput{"BadButton", "10 press 1 2 thumb\n100 end\n", "", ".txt:1:"},
                      BadInput{"ButtonOnAClick", "10 click 1 2 right\n100 end\n", "", ".txt:1:"},
                      BadInput{"UnwritableFolder", "100 end\n", "--snap-dir /nonexistent/folder",
                               "folder"},
                      BadInput{"UnknownOption", "100 end\n", "--fast", "usage"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
