// racesim as its users call it: a script in, CSV out, clear errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/command_test.h"

namespace {

using command_test::Outcome;
using command_test::ReadFile;
namespace fs = std::filesystem;

// getline drops each newline and a closing one adds no empty line, so the count is the number of
// rows or messages printed. Empty text gives 0 lines, which the checks on standard error rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fixture most tests here build on. Play covers the usual run; tests that need redirections,
// pipes or two scripts call Run with a command of their own.
class Racesim : public command_test::CommandTest {
 protected:
  // Runs racesim on the script with the given arguments before it.
  Outcome Play(const std::string& script, const std::string& args = "") {
    // Each call writes script.txt again, so a test may play several scripts in turn, but must keep
    // what it needs from one run before the next.
    const fs::path script_path = Write("script.txt", script);
    // The command is read by a shell, so args may hold several words, and a quoted '' in it
    // reaches racesim as an empty argument. The paths are not quoted and must hold no spaces.
    return Run(std::string(RACESIM_PATH) + " " + args + " " + script_path.string());
  }
};

// The tests pick cells by this order: the second column tells whether the count has begun, and the
// last one gives the lane away. The keys and timers columns hold one digit for each key or timer,
// so 11111 means that all five timers run.
constexpr const char* kHeader =
    "ms,Counting,Race_On,Finish_Near,Countdown,Speed,Gear,Rpm,Dist,Heat,Race_Time,Throttle,Lane,"
    "Lane_Shift,Label1,Label2,Label5,Label6,Label6_visible,Label7,Label8,Edit4,ProgressBar1,"
    "Image18_top,keys,timers,cars,Start_Z1,Finish_Z1,Centre_Z1,Left_Edge_X1";

TEST_F(Racesim, PrintsARowForEveryRaceTickIdleOnesIncluded) {
  const Outcome run = Play("# nothing pressed\n\n600 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = Lines(run.out);
  // A tick comes every 60 ms and the one at the end time still counts: 600 / 60 = 10 rows, and the
  // header makes 11. The comment and the blank line in the script add nothing.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines[1],
            "60,0,0,0,0,0,0,0,0,0,0,NUL,1,0,0:0,0,,0,1,0 km/h,0,0,0,-32,000010,11111,100,350,"
            "-450,-450,-25");
  EXPECT_EQ(lines[10].substr(0, 4), "600,");
}

TEST_F(Racesim, TheRaceStartsOnTheThirtyFourthTick) {
  // Tick 34 falls at 34 * 60 = 2040 ms, so the script ends exactly on the tick under test and its
  // row is the last of the 35 lines.
  const Outcome run = Play("10 key 5\n2040 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 35u);
  // Countdown grows by 0.12 a tick: 33 * 0.12 = 3.96 here and 34 * 0.12 = 4.08 in the next row,
  // where Race_On turns to 1 and Race_Time has its first 0.06. The long decimals are the doubles
  // printed in full, so a change in how the sum is built up shows too.
  EXPECT_EQ(lines[33],
            "1980,1,0,0,3.9600000000000026,0,0,0,0,0,0,NUL,1,0,0:0,0,,3,1,0 km/h,0,0,0,-32,010000,"
            "11111,100,350,-450,-450,-25");
  EXPECT_EQ(lines[34],
            "2040,1,1,0,4.0800000000000027,0,0,0,0,0,0.059999999999999998,NUL,1,0,0:5,0,,4,0,"
            "0 km/h,0,0,0,-32,111101,11101,100,350,-450,-450,-25");
}

TEST_F(Racesim, MouseActionsGoThroughTheKeypad) {
  // A click at key 5's centre starts, a right click there does nothing, and
  // a press on key 5 released outside it does nothing either.
  EXPECT_EQ(Lines(Play("10 click 105 380\n60 end\n").out)[1].substr(0, 5), "60,1,");
  // Five characters of the 60 ms row are enough: the time, then Counting, which is 1 once key 5
  // has taken a click and 0 if it has not.
  EXPECT_EQ(
      Lines(Play("10 press 105 380 right\n11 release 105 380 right\n60 end\n").out)[1].substr(0, 5),
      "60,0,");
  EXPECT_EQ(Lines(Play("10 press 105 380\n11 release 300 380\n60 end\n").out)[1].substr(0, 5),
            "60,0,");
  // A double-click and its release with no press before them do not start the count either.
  EXPECT_EQ(Lines(Play("10 dblclick 105 380\n11 release 105 380\n60 end\n").out)[1].substr(0, 5),
            "60,0,");
}

TEST_F(Racesim, AFullRaceEndsAtTheFinish) {
  // The end lies far beyond the finish, so the checks read the state the race was left in. Key 6
  // at 5000 is the lane change that the last check looks for.
  const Outcome run = Play(
      "10 key 5\n2100 key 2\n2200 key 3\n3000 key 3\n4000 key 3\n5000 key 6\n5500 key 3\n"
      "6000 key 3\n7000 key 3\n60000 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto lines = Lines(run.out);
  const std::string& last = lines.back();
  // These are three neighbouring cells, Label7, Label8 and Edit4: the car stands still and the
  // distance shown is the full 2000 m. Matching them together keeps a stray 2000 in another column
  // from passing.
  EXPECT_NE(last.find(",0 km/h,0,2000,"), std::string::npos) << last;
  EXPECT_NE(last.find(",-52,000000,11100,"), std::string::npos) << last;
  // Left_Edge_X1 is the last column, so the text after the last comma is its value. It is -25 in
  // lane 1, as the idle rows show, and -75 here.
  EXPECT_EQ(last.substr(last.rfind(',') + 1), "-75") << "in lane 2";
}

TEST_F(Racesim, ABlownEngineStopsEveryTimer) {
  // Key 2 goes down at 20 ms, long before the start at 2040, and no gear is ever chosen.
  const Outcome run = Play("10 key 5\n20 key 2\n30000 end\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string last = Lines(run.out).back();
  EXPECT_NE(last.find(",Blown engine!,"), std::string::npos) << last;
  // The keys cell comes just before the timers cell, so this pins both: five zeros mean that no
  // timer is left running.
  EXPECT_NE(last.find(",111101,00000,"), std::string::npos) << last;
}

TEST_F(Racesim, SnapshotsAreWrittenAsPngsOfTheRoad) {
  const Outcome run = Play("10 key 5\n2040 snap start\n2040 end\n", "--snap-dir " + dir_.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string png = ReadFile(dir_ / "start.png");
  // The PNG signature (8 bytes) and the whole IHDR chunk (4 length, 4 type, 13 data, 4 checksum)
  // come to 33 bytes, so a longer file holds more than its header. Asserting it first also keeps
  // the substr calls below in range.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Width and height are big-endian 32-bit numbers at bytes 16 and 20, and 0x80 is 128. The length
  // 8 must be given, since the text starts with a zero byte and would otherwise be taken as empty.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8)) << "128 x 128";
  const Outcome again =
      Play("10 key 5\n2040 snap again\n2040 end\n", "--snap-dir " + dir_.string());
  EXPECT_EQ(ReadFile(dir_ / "again.png"), png) << "the same race paints the same frame";
}

TEST_F(Racesim, ReadsTheScriptFromStandardInput) {
  // The lone - names standard input as the script. Standard error is merged into the output, so a
  // message would upset the line count below.
  const std::string command = std::string("printf '120 end\\n' | ") + RACESIM_PATH + " - 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  // c is an int so that EOF stays distinct from a byte of value 255.
  for (int c; (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
  // A pipeline's status is that of its last command, so this is racesim's exit code and not
  // printf's.
  EXPECT_EQ(pclose(pipe), 0);
  // 120 ms hold two ticks, at 60 and 120, and the header is the third line.
  EXPECT_EQ(Lines(out).size(), 3u);
}

// Races recorded with racesim, with the frames they snap: any change to the
// game's numbers, texts, keys, timers or pixels shows here.
class RecordedRace : public Racesim, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordedRace, ReplaysToTheSameTraceAndFrames) {
  const fs::path recorded = RECORDED_TRACES_DIR;
  const std::string name = GetParam();
  const std::string script = ReadFile(recorded / (name + ".script"));
  // The frames get a folder of their own because dir_ also holds the script, which the listing
  // below would count as a picture.
  const fs::path frames = dir_ / "frames";
  fs::create_directory(frames);
  const Outcome run = Play(script, "--snap-dir " + frames.string());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both traces whole.
  EXPECT_TRUE(run.out == ReadFile(recorded / (name + ".csv"))) << "the trace differs";

  // Exactly the frames the script snaps, each as recorded.
  std::set<std::string> snapped, written;
  std::istringstream lines(script);
  for (std::string ms, action, snap; lines >> ms >> action;) {
    // Only a snap has a name to read. For "2040 snap start" the loop has taken 2040 and snap, and
    // this takes start and expects start.png.
    if (action == "snap" && lines >> snap) snapped.insert(snap + ".png");
    // Drops the rest of the line, such as the key of "10 key 5", so that the next round begins at
    // a time again.
    lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  // A folder is listed in no fixed order; the sets make the comparison below independent of it. A
  // frame missing from either side fails there, and one with other pixels fails here.
  for (const auto& entry : fs::directory_iterator(frames)) {
    written.insert(entry.path().filename().string());
    EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(recorded / entry.path().filename()))
        << entry.path().filename() << " differs";
  }
  EXPECT_EQ(written, snapped);
}

// Each name stands for a .script and a .csv in the recorded folder, with the frames beside them. A
// new race needs its files there as well as its name here.
INSTANTIATE_TEST_SUITE_P(Scripts, RecordedRace,
                         ::testing::Values("full_race", "blown_engine", "gearbox_play", "at_rest"));

struct BadInput {
  // Becomes part of the test's name, so it must be unique in its list and made of letters, digits
  // and underscores only.
  const char* name;
  const char* script;
  // Options placed before the script; the single word DIR is replaced by --snap-dir with the
  // test's own folder, whose path is known only at run time.
  const char* args;
  const char* where;  // what the message must hold: the line, or the folder
};

// GoogleTest finds this by its name and shows the case by it; without it a failure would list the
// struct's raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

class RacesimRejects : public Racesim, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RacesimRejects, WithOneMessageAndNoRows) {
  const BadInput& c = GetParam();
  std::string args = c.args;
  if (args == "DIR") args = "--snap-dir " + dir_.string();
  const Outcome run = Play(c.script, args);
  // Bad input ends with 2, while a failed write ends with 1, as the tests further down expect.
  EXPECT_EQ(run.exit_code, 2);
  // Several scripts have good lines before the bad one, so empty output shows that the whole
  // script is checked before the first row is printed.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RacesimRejects,
    ::testing::Values(
        BadInput{"Malformed", "10 key 5\nsoon key 2\n100 end\n", "", ".txt:2:"},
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
        BadInput{"EndPastSixHours", "10 key 5\n21600001 end\n", "", ".txt:2: time 21600001"},
        BadInput{"EndAtTheLastMillisecond", "9223372036854775807 end\n", "", ".txt:1:"},
        BadInput{"BadCoordinate", "10 click 1.5 20\n100 end\n", "", ".txt:1:"},
        BadInput{"BadButton", "10 press 1 2 thumb\n100 end\n", "", ".txt:1:"},
        BadInput{"ButtonOnAClick", "10 click 1 2 right\n100 end\n", "", ".txt:1:"},
        BadInput{"UnwritableFolder", "100 end\n", "--snap-dir /nonexistent/folder", "folder"},
        BadInput{"UnknownOption", "100 end\n", "--fast", "usage"},
        BadInput{"EmptyPlotName", "100 end\n", "--plot ''", "--plot needs a file"},
        BadInput{"EmptySnapFolder", "100 end\n", "--snap-dir ''", "--snap-dir needs a folder"},
        BadInput{"TwoScripts", "100 end\n", "other.txt", "one script only"}),
    [](const auto& info) { return info.param.name; });

struct Unreadable {
  const char* name;
  const char* script;  // in the test's folder; "" is the folder itself
  const char* input;   // what standard input is, in the test's folder
  const char* reason;
};

void PrintTo(const Unreadable& c, std::ostream* os) {
  *os << c.name;
}

class RacesimCannotRead : public Racesim, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(RacesimCannotRead, SaysWhyAndPlaysNothing) {
  const Unreadable& c = GetParam();
  // Written for every case, since BelowAFile needs a regular file to look beneath: script.txt/more
  // then fails with "Not a directory" and not with "No such file".
  Write("script.txt", "10 key 5\n100 end\n");
  // An empty input adds no redirection. The input "." makes the folder itself standard input,
  // which opens but cannot be read.
  const std::string input = c.input[0] ? " <" + (dir_ / c.input).string() : "";
  const std::string script = std::string(c.script) == "-" ? "-" : (dir_ / c.script).string();
  const Outcome run = Run("{ " + std::string(RACESIM_PATH) + " " + script + input + "; }");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, RacesimCannotRead,
    ::testing::Values(Unreadable{"Folder", "", "", "directory"},
                      Unreadable{"Missing", "missing.txt", "", "No such file"},
                      Unreadable{"BelowAFile", "script.txt/more", "", "Not a directory"},
                      Unreadable{"FolderOnStandardInput", "-", ".", "directory"}),
    [](const auto& info) { return info.param.name; });

// A closed pipe ends racesim by SIGPIPE, as it does other filters; where
// SIGPIPE is ignored, the failed write is reported. Never a success.
struct ClosedPipe {
  const char* name;
  bool sigpipe_ignored;
  // A shell reports a command killed by a signal as 128 plus the signal's number; SIGPIPE is 13,
  // hence 141.
  int status;  // as the shell reports it
  const char* says;
};

void PrintTo(const ClosedPipe& c, std::ostream* os) {
  *os << c.name;
}

class RacesimIntoAClosedPipe : public Racesim, public ::testing::WithParamInterface<ClosedPipe> {};

TEST_P(RacesimIntoAClosedPipe, FailsAsFiltersDo) {
  const ClosedPipe& c = GetParam();
  // Far more rows than a pipe holds, so some are written after head is gone.
  const fs::path script = Write("long.txt", "10 key 5\n6000000 end\n");
  // racesim is not the last command of the pipeline, so its status would be lost behind head's;
  // the inner group saves it to a file, and its messages go to another. A signal ignored through
  // trap stays ignored in the programs the shell starts, which is how racesim comes to see the
  // write fail.
  const Outcome run =
      Run(std::string("{ { ") + (c.sigpipe_ignored ? "trap '' PIPE; " : "") + RACESIM_PATH + " " +
          script.string() + " 2>" + (dir_ / "racesim_err").string() + "; echo $? >" +
          (dir_ / "status").string() + "; } | head -c 100; }");
  EXPECT_EQ(run.out.substr(0, 3), "ms,");
  EXPECT_EQ(ReadFile(dir_ / "status"), std::to_string(c.status) + "\n");
  const std::string err = ReadFile(dir_ / "racesim_err");
  // With nothing to say this line does the checking, since an empty text is found in any string
  // and the search below then passes.
  EXPECT_EQ(Lines(err).size(), c.says[0] ? 1u : 0u) << err;
  EXPECT_NE(err.find(c.says), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RacesimIntoAClosedPipe,
    ::testing::Values(ClosedPipe{"KilledBySigpipe", false, 128 + 13, ""},
                      ClosedPipe{"SigpipeIgnored", true, 1,
                                 "racesim: cannot write standard output: Broken pipe"}),
    [](const auto& info) { return info.param.name; });

// /dev/full refuses every write with "No space left on device". By the snap at 6000000 ms, 100000
// rows have come due, so late.png would exist if racesim went on after the failure.
TEST_F(Racesim, StopsAtTheFirstRowItCannotWrite) {
  // Many rows into a full device: the snapshot at the end is never taken.
  const Outcome run =
      Run("{ " + std::string(RACESIM_PATH) + " --snap-dir " + dir_.string() + " " +
          Write("script.txt", "10 key 5\n6000000 snap late\n6000000 end\n").string() +
          " >/dev/full; }");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "racesim: cannot write standard output: No space left on device\n");
  EXPECT_FALSE(fs::exists(dir_ / "late.png"));
}

TEST_F(Racesim, ASnapshotItCannotWriteIsAnError) {
  // A folder where the picture would go; a permission would not stop root.
  fs::create_directory(dir_ / "taken.png");
  const Outcome run =
      Play("10 key 5\n100 snap ok\n200 snap taken\n300 end\n", "--snap-dir " + dir_.string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  // The bad snap is the script's third line. The snapshot taken before it stays, as the next check
  // shows.
  EXPECT_NE(run.err.find("line 3: cannot write"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "ok.png"));
}

// ---- --splits: the split table of the script's race against another's ----

// A race played by hand, start to finish, against the fastest race.
const std::string kHandPlayed = std::string(RECORDED_TRACES_DIR) + "/full_race.script";
// Always the other side of the comparison in Splits; its file name also appears in the title of
// the table for people.
const std::string kFastest = std::string(DOCS_DIR) + "/fastest_race.script";

class RacesimSplits : public Racesim {
 protected:
  // The hand-played race snaps: its pictures go to the test's folder.
  std::string Splits(const std::string& args = "") {
    // The word right after --splits is the other script, and the one left over is the race itself,
    // so the order of these two decides the sign of delta.
    return std::string(RACESIM_PATH) + " --snap-dir " + dir_.string() + " " + args + " --splits " +
           kFastest + " " + kHandPlayed;
  }
};

TEST_F(RacesimSplits, OffATerminalPrintTheTableAsCsvInsteadOfTheRows) {
  const Outcome run = Run(Splits());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(run.out);
  // The header and one row for each 100 m up to 2000 m, 20 in all.
  ASSERT_EQ(lines.size(), 21u) << run.out;
  EXPECT_EQ(lines[0],
            "metres,race_ms,race_ticks,race_clock,other_ms,other_ticks,other_clock,delta,gained");
  // Ticks count from the start, with the one at 2040 ms as the first: (7680 - 1980) / 60 = 95 and
  // (5400 - 1980) / 60 = 57. Delta comes to (95 - 57) * 0.06 = 2.28, whereas the two clocks shown,
  // 5:69 and 3:42, are only 2.27 apart.
  EXPECT_EQ(lines[1], "100,7680,95,5:69,5400,57,3:42,+2.28,+2.28");
  EXPECT_EQ(lines[20], "2000,33540,526,31:55,19260,288,17:28,+14.28,+0.42");
  EXPECT_TRUE(fs::exists(dir_ / "lane_change.png")) << "the race's snapshots are taken";
}

TEST_F(RacesimSplits, OnATerminalPrintTheTableForPeople) {
  // `script` gives racesim a terminal for its standard output, whose line
  // ends come back as CR LF.
  const Outcome run = Run("script -qec '" + Splits() + "' /dev/null");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string text;
  for (char c : run.out)
    if (c != '\r') text += c;
  const auto lines = Lines(text);
  // One line more than the CSV: a title comes before the headings and the 20 rows.
  ASSERT_EQ(lines.size(), 22u) << text;
  EXPECT_EQ(lines[0], "splits of full_race.script against fastest_race.script");
  EXPECT_EQ(lines[1], "  metres      race     other     delta    gained");
  EXPECT_EQ(lines[2], "     100      5:69      3:42     +2.28     +2.28");
  EXPECT_EQ(lines[21], "    2000     31:55     17:28    +14.28     +0.42");
}

TEST_F(RacesimSplits, OfARaceAgainstItselfFromStandardInputAreLevel) {
  // The other race's snapshot is checked, not taken: no folder is needed.
  // Blows at 236 m.
  const std::string race =
      "10 key 5\n500 key 2\n2100 key 3\n2500 snap here\n3400 key 3\n60000 end\n";
  const Outcome run = Run("{ " + std::string(RACESIM_PATH) + " --splits - " +
                          Write("race.txt", "# the same race\n" + race).string() + " <" +
                          Write("other.txt", race).string() + "; }");
  ASSERT_EQ(run.exit_code, 2) << "the script's own snapshot needs a folder";
  EXPECT_NE(run.err.find("race.txt:5:"), std::string::npos) << run.err;
  const Outcome level =
      Run("{ " + std::string(RACESIM_PATH) + " --snap-dir " + dir_.string() + " --splits - " +
          (dir_ / "race.txt").string() + " <" + (dir_ / "other.txt").string() + "; }");
  ASSERT_EQ(level.exit_code, 0) << level.err;
  const auto lines = Lines(level.out);
  ASSERT_EQ(lines.size(), 21u) << level.out;
  // Equal races print a plain 0.00 with no sign, ten characters for the last two cells.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 10), ",0.00,0.00") << lines[1];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 10), ",0.00,0.00") << lines[2];
  // Nine columns make eight commas: only the distance is filled in. The rows still run on to 2000
  // m, as the count of 21 shows.
  EXPECT_EQ(lines[3], "300,,,,,,,,") << "the race never gets there";
  EXPECT_TRUE(fs::exists(dir_ / "here.png"));
}

TEST_F(RacesimSplits, ATableItCannotWriteIsAnError) {
  const Outcome run = Run("{ " + Splits() + " >/dev/full; }");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "racesim: cannot write standard output: No space left on device\n");
}

struct BadSplits {
  const char* name;
  // Null means that no file is written, so naming OTHER then points at a missing one.
  const char* other;   // in the test's folder as other.txt, where not null
  const char* script;  // in the test's folder as script.txt, where not null
  const char* args;    // before the script; OTHER stands for other.txt
  const char* where;
};

void PrintTo(const BadSplits& c, std::ostream* os) {
  *os << c.name;
}

class RacesimSplitsRejects : public Racesim, public ::testing::WithParamInterface<BadSplits> {};

TEST_P(RacesimSplitsRejects, WithOneMessageAndNoTable) {
  const BadSplits& c = GetParam();
  if (c.other) Write("other.txt", c.other);
  std::string args = c.args;
  // Replaces the first OTHER only, so a case may name the file once.
  if (const std::size_t at = args.find("OTHER"); at != std::string::npos)
    args.replace(at, 5, (dir_ / "other.txt").string());
  // A null script leaves the argument out altogether, for the cases that test a missing script or
  // give their own in args.
  const std::string script = c.script ? " " + Write("script.txt", c.script).string() : "";
  const Outcome run = Run(std::string(RACESIM_PATH) + " " + args + script);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
}

// Sound as either side, so that each case below has just the one mistake it is named for.
constexpr const char* kGood = "10 key 5\n100 key 2\n3000 end\n";

INSTANTIATE_TEST_SUITE_P(
    Scripts, RacesimSplitsRejects,
    ::testing::Values(
        BadSplits{"OtherMalformed", "10 key 5\nsoon key 2\n100 end\n", kGood, "--splits OTHER",
                  "other.txt:2:"},
        BadSplits{"OtherWithoutEnd", "10 key 5\n", kGood, "--splits OTHER",
                  "other.txt:1: the script has no 'end'"},
        BadSplits{"OtherPastSixHours", "21600001 end\n", kGood, "--splits OTHER",
                  "other.txt:1: time 21600001"},
        BadSplits{"OtherMissing", nullptr, kGood, "--splits OTHER", "cannot read"},
        BadSplits{"ScriptMalformed", kGood, "10 key 9\n100 end\n", "--splits OTHER",
                  "script.txt:1:"},
        BadSplits{"NoOther", nullptr, nullptr, "--splits", "--splits needs a script"},
        BadSplits{"NoScript", kGood, nullptr, "--splits OTHER", "no script"},
        BadSplits{"EmptyOther", nullptr, kGood, "--splits ''", "--splits needs a script, not ''"},
        BadSplits{"Twice", kGood, kGood, "--splits OTHER --splits x", "--splits given twice"},
        BadSplits{"BothOnStandardInput", nullptr, nullptr, "--splits - -",
                  "standard input holds one script only"}),
    [](const auto& info) { return info.param.name; });

#if RACESIM_CAN_PLOT
TEST_F(RacesimSplits, PlotsBothRaces) {
  const Outcome one = Run(std::string(RACESIM_PATH) + " --snap-dir " + dir_.string() + " --plot " +
                          (dir_ / "one.png").string() + " " + kHandPlayed);
  ASSERT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(one.out.substr(0, 3), "ms,") << "the rows, without --splits";
  const Outcome two = Run(Splits("--plot " + (dir_ / "two.png").string()));
  ASSERT_EQ(two.exit_code, 0) << two.err;
  EXPECT_EQ(two.err, "");
  EXPECT_EQ(Lines(two.out).size(), 21u) << "the table as without --plot";
  const std::string one_png = ReadFile(dir_ / "one.png"), two_png = ReadFile(dir_ / "two.png");
  EXPECT_EQ(two_png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Bytes 16 to 19 of a PNG are its width. The height is not compared.
  EXPECT_EQ(two_png.substr(16, 4), one_png.substr(16, 4)) << "as wide";
  EXPECT_NE(two_png, one_png) << "the other race is drawn too";
}
#endif

}  // namespace
