// fastest and racesim --plot as their users call them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/command_test.h"

namespace {

using command_test::Outcome;
using command_test::ReadFile;
namespace fs = std::filesystem;

// Runs the fastest and racesim programs through the shell and checks their exit codes, output and
// error text. The main path is a round trip: fastest prints a race script on standard output and
// its report on standard error, the script is written to the test's folder, and racesim replays it
// into CSV rows whose clock must equal the reported one. Each Run overwrites the captured files,
// but an Outcome holds copies of the text, so earlier results stay usable. The tests expect exit
// code 0 for success, 2 for refused arguments and 1 for a run that fails later.
class Tools : public command_test::CommandTest {};

// The clock text of the first race tick at or past `metres` in racesim's CSV.
std::string ClockAt(const std::string& csv, double metres) {
  std::istringstream rows(csv);
  std::string line;
  std::getline(rows, line);
  std::vector<std::string> header;
  std::istringstream names(line);
  for (std::string name; std::getline(names, name, ',');) header.push_back(name);
  while (std::getline(rows, line)) {
    std::vector<std::string> row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    std::string race_on, dist, clock;
    // Columns are found by their header names, so their order does not matter, and a short row
    // leaves its missing fields empty.
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i) {
      if (header[i] == "Race_On") race_on = row[i];
      if (header[i] == "Dist") dist = row[i];
      if (header[i] == "Label1") clock = row[i];
    }
    // Race_On is tested first, so the distance is parsed just for rows of a running race;
    // std::stod would throw on an empty field.
    if (race_on == "1" && std::stod(dist) >= metres) return clock;
  }
  return "";
}

TEST_F(Tools, FastestPrintsAScriptThatRacesimReplaysToTheReportedTime) {
  const Outcome found = Run(std::string(FASTEST_PATH) + " --distance 60 --seconds 4");
  ASSERT_EQ(found.exit_code, 0) << found.err;
  const std::string marker = "Fastest race found: ";
  const std::size_t at = found.err.find(marker);
  ASSERT_NE(at, std::string::npos) << found.err;
  // The word between the marker and the next space, such as "28:91".
  const std::string clock = found.err.substr(
      at + marker.size(), found.err.find(' ', at + marker.size()) - at - marker.size());
  EXPECT_NE(found.err.find("Lower bound for any race: "), std::string::npos) << found.err;
  EXPECT_NE(found.err.find("shift up at R rpm"), std::string::npos) << found.err;
  EXPECT_EQ(found.err.find('\r'), std::string::npos) << "no progress line on a pipe";
  EXPECT_EQ(found.out.rfind("# ", 0), 0u) << "the strategy comes first, as comments";

  const Outcome replayed = Run(std::string(RACESIM_PATH) + " " + Write("fast", found.out).string());
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_EQ(ClockAt(replayed.out, 60), clock);
}

struct BadArguments {
  const char* args;
  const char* says;
};

class FastestRefuses : public ::testing::TestWithParam<BadArguments> {};

TEST_P(FastestRefuses, WithAMessageAndExitTwo) {
  // Both streams go down one pipe, so the newline count below covers standard output as well: the
  // message and the usage must share a single line.
  const std::string command = std::string(FASTEST_PATH) + " " + GetParam().args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << text;
  EXPECT_NE(text.find(GetParam().says), std::string::npos) << text;
  EXPECT_NE(text.find("usage: fastest"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
}

// 33 clicks is one more than the 32 that a later test runs with, and 2001 is just past the 2000
// metres at which the default race is timed. "10m" shows that a number with text after it is
// refused whole.
INSTANTIATE_TEST_SUITE_P(
    Arguments, FastestRefuses,
    ::testing::Values(
        BadArguments{"--seconds", "--seconds needs a number"},
        BadArguments{"--seconds soon", "not 'soon'"}, BadArguments{"--seconds 0", "not '0'"},
        BadArguments{"--positions", "--positions needs a number"},
        BadArguments{"--positions 0", "not '0'"}, BadArguments{"--positions lots", "not 'lots'"},
        BadArguments{"--distance 2001", "not '2001'"}, BadArguments{"--distance -5", "not '-5'"},
        BadArguments{"--distance 10m", "not '10m'"}, BadArguments{"--clicks 33", "not '33'"},
        BadArguments{"--clicks 2.5", "not '2.5'"}, BadArguments{"--double-click", "needs a number"},
        BadArguments{"--double-click -1", "not '-1'"},
        BadArguments{"--double-click 0.5", "not '0.5'"},
        BadArguments{"--fast", "unknown argument '--fast'"},
        BadArguments{"script.txt", "unknown argument 'script.txt'"}));

// The clock text and race ticks after `marker` in fastest's summary, as in
// "MARKER 28:91 (482 race ticks)", the first `skip` words passed over.
std::pair<std::string, int> TimeAfter(const std::string& summary, const std::string& marker,
                                      int skip = 0) {
  const std::size_t at = summary.find(marker);
  // Zero ticks stands for a marker that was not found; the callers assert a count above zero
  // before they use the result.
  if (at == std::string::npos) return {"", 0};
  std::istringstream in(summary.substr(at + marker.size()));
  std::string clock, ticks;
  for (int i = 0; i < skip; ++i) in >> clock;
  in >> clock >> ticks;
  // The word read is like "(482", and dropping the bracket leaves 482. The size check keeps an
  // empty string from std::stoi, which would throw.
  return {clock, ticks.size() > 1 ? std::stoi(ticks.substr(1)) : 0};
}

TEST_F(Tools, FastestNeverReportsARaceSlowerThanTheShiftRuleItKnows) {
  // One click per tick and a second: the search finds little, the rule is a
  // race all the same.
  const Outcome found = Run(std::string(FASTEST_PATH) + " --seconds 1 --clicks 1");
  ASSERT_EQ(found.exit_code, 0) << found.err;
  const auto [clock, ticks] = TimeAfter(found.err, "Fastest race found: ");
  // The marker stops just before the rule's R value, so one word is skipped to reach the clock.
  const auto [rule_clock, rule_ticks] = TimeAfter(found.err, "shift up at R rpm\": R = ", 1);
  ASSERT_GT(ticks, 0) << found.err;
  ASSERT_GT(rule_ticks, 0) << found.err;
  EXPECT_LE(ticks, rule_ticks) << found.err;
  const Outcome replayed = Run(std::string(RACESIM_PATH) + " " + Write("fast", found.out).string());
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_EQ(ClockAt(replayed.out, 2000), clock);
}

TEST_F(Tools, FastestWithoutGearClicksEndsWithAMessage) {
  // No click, no gear: no race moves, and the search must still end, by
  // itself: the clock, which would cut it short ("found no race ... within
  // 60 s"), is far off.
  const Outcome run = Run(std::string(FASTEST_PATH) + " --clicks 0 --distance 1 --seconds 60");
  // Exit code 1, not the 2 of a refused argument: zero clicks is accepted as a request, but no
  // race can come of it.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("fastest: no race with at most 0 gear clicks between ticks", 0), 0u)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// Past its time a run may take the car whose clicks are being walked, the
// replay check and the printing: well under a second here, more under the
// sanitizers. Generous, as this is no measure of speed.
#ifdef KESTREL_SANITIZED
constexpr double kPastItsTime = 15;
#else
// With --seconds 2 the limit is 5 seconds here and 17 under the sanitizers, both well short of the
// 60 at which the timeout command steps in.
constexpr double kPastItsTime = 3;
#endif

TEST_F(Tools, FastestEndsWithinItsTimeWithTheBestRaceSoFar) {
  // Words of 32 clicks: the search's first pass alone takes well over a
  // minute. Still, two seconds are two seconds, and what the run prints is
  // a race that racesim replays to the time reported. A run that overstays
  // is cut off at a minute.
  const auto began = std::chrono::steady_clock::now();
  // If timeout has to stop the program, it returns 124, so the exit code check fails as well as
  // the time check, and the test run does not hang.
  const Outcome found = Run("timeout 60 " + std::string(FASTEST_PATH) + " --seconds 2 --clicks 32");
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_LT(took, 2 + kPastItsTime);
  ASSERT_EQ(found.exit_code, 0) << found.err;
  // Shows that the time limit ended the search. Had the search finished by itself, the time check
  // would say nothing about the limit.
  EXPECT_NE(found.err.find("cut short by the time"), std::string::npos) << found.err;
  const auto [clock, ticks] = TimeAfter(found.err, "Fastest race found: ");
  ASSERT_GT(ticks, 0) << found.err;
  const Outcome replayed = Run(std::string(RACESIM_PATH) + " " + Write("fast", found.out).string());
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_EQ(ClockAt(replayed.out, 2000), clock);
}

constexpr const char* kShortRace =
    "# start, throttle, first and second gear, then stop before the finish\n"
    "10 key 5\n2100 key 2\n2100 key 3\n3000 key 3\n6000 end\n";

#if RACESIM_CAN_PLOT

bool IsPngOfWidth(const std::string& png, unsigned width) {
  if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n") return false;
  const auto byte = [&png](int i) { return static_cast<unsigned char>(png[i]); };
  // A PNG file has an 8-byte signature, then the header chunk's length and type in 4 bytes each,
  // so the width is at bytes 16 to 19, highest byte first. A width of 1400 is stored as 0, 0, 5,
  // 120, as 5 * 256 + 120 = 1400. The cast to unsigned char keeps bytes above 127 from turning
  // negative.
  return static_cast<unsigned>(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19)) == width;
}

TEST_F(Tools, RacesimPlotsARaceThatDoesNotFinishAndPrintsItsCsvAsBefore) {
  const fs::path script = Write("short", kShortRace);
  const Outcome plain = Run(std::string(RACESIM_PATH) + " " + script.string());
  const Outcome plotted = Run(std::string(RACESIM_PATH) + " --plot " +
                              (dir_ / "race.png").string() + " " + script.string());
  ASSERT_EQ(plotted.exit_code, 0) << plotted.err;
  EXPECT_EQ(plotted.out, plain.out);
  EXPECT_EQ(plotted.err, "");
  EXPECT_TRUE(IsPngOfWidth(ReadFile(dir_ / "race.png"), 1400));
}

TEST_F(Tools, RacesimRefusesAPlotItCannotWrite) {
  const fs::path script = Write("short", kShortRace);
  // One target lies in a folder that does not exist, the other is itself a folder. Both must be
  // refused before the race runs, hence the empty output.
  for (const std::string& target : {(dir_ / "missing" / "race.png").string(), dir_.string()}) {
    const Outcome run =
        Run(std::string(RACESIM_PATH) + " --plot " + target + " " + script.string());
    EXPECT_EQ(run.exit_code, 2) << target;
    EXPECT_NE(run.err.find("cannot write the plot"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "nothing runs";
  }
}

TEST_F(Tools, RacesimReportsAPlotItFailsToWrite) {
  // Writable as a name, but every write to it fails.
  const Outcome run =
      Run(std::string(RACESIM_PATH) + " --plot /dev/full " + Write("short", kShortRace).string());
  // The device can be opened, so the target is not refused with exit code 2 as in the test above;
  // the error shows up at the write and gives 1.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("racesim: cannot write /dev/full"), std::string::npos) << run.err;
}

#else

TEST_F(Tools, RacesimWithoutChartsSaysPlotIsNotAvailable) {
  const Outcome run = Run(std::string(RACESIM_PATH) + " --plot " + (dir_ / "race.png").string() +
                          " " + Write("short", kShortRace).string());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--plot is not available"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "race.png"));
}

#endif

TEST_F(Tools, RacesimNeedsAFileAfterPlot) {
  const Outcome run = Run(std::string(RACESIM_PATH) + " --plot");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("usage: racesim"), std::string::npos) << run.err;
}

// One call of either tool. GoogleTest puts the name into the test's name, so it must be unique
// within its suite and hold just letters, digits and underscores. In the full-device cases, `says`
// is the program name that begins the error line.
struct ToolCall {
  const char* name;
  const char* program;  // the tool's path
  const char* args;     // "SCRIPT" stands for a short script
  const char* says;     // on standard output, for --help
};

// GoogleTest finds this by argument-dependent lookup and shows the name when a case fails, in
// place of the struct's raw bytes.
void PrintTo(const ToolCall& c, std::ostream* os) {
  *os << c.name;
}

class BothTools : public command_test::CommandTest, public ::testing::WithParamInterface<ToolCall> {
 protected:
  std::string Command() {
    std::string args = GetParam().args;
    if (const std::size_t at = args.find("SCRIPT"); at != std::string::npos)
      args.replace(at, 6, Write("short", kShortRace).string());
    return std::string(GetParam().program) + " " + args;
  }
};

using HelpOf = BothTools;

// HelpOf and OnAFullDevice are two names for the same fixture. The separate names make them
// separate suites, so that each gets its own list of calls.
TEST_P(HelpOf, GoesToStandardOutputWithExitZero) {
  const Outcome run = Run(Command());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.rfind(GetParam().says, 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, HelpOf,
    ::testing::Values(ToolCall{"Racesim", RACESIM_PATH, "--help", "usage: racesim"},
                      ToolCall{"RacesimAmongOthers", RACESIM_PATH, "--plot x.png --help SCRIPT",
                               "usage: racesim"},
                      ToolCall{"Fastest", FASTEST_PATH, "--help", "usage: fastest"},
                      ToolCall{"FastestAmongOthers", FASTEST_PATH, "--seconds 5 --help",
                               "usage: fastest"}),
    [](const auto& info) { return info.param.name; });

using OnAFullDevice = BothTools;

TEST_P(OnAFullDevice, AFailedWriteIsAnError) {
  // Run adds its own redirections at the end of the command. The braces make those apply to the
  // group, while the inner one still sends the tool's output to /dev/full. Without them the later
  // redirection would win, the output would land in the test's folder, and no write would fail.
  const Outcome run = Run("{ " + Command() + " >/dev/full; }");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.err, std::string(GetParam().says) +
                         ": cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OnAFullDevice,
    ::testing::Values(ToolCall{"RacesimRows", RACESIM_PATH, "SCRIPT", "racesim"},
                      ToolCall{"RacesimHelp", RACESIM_PATH, "--help", "racesim"},
                      ToolCall{"FastestScript", FASTEST_PATH, "--distance 10 --baseline",
                               "fastest"},
                      ToolCall{"FastestHelp", FASTEST_PATH, "--help", "fastest"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
