// fastest: finds the quickest race it can, checks it against racesim's replay
// and prints it as a racesim script; the summary goes to standard error.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "race/texts.h"
#include "tools/cli/progress_line.h"
#include "tools/cli/standard_output.h"
#include "tools/fastest/fastest.h"
#include "tools/replay/script.h"

namespace {

namespace fastest = Unit1::fastest;

// Bad arguments end the program with this code; a race not found, a replay that disagrees and
// output that cannot be written end it with 1.
constexpr int kInputError = 2;
constexpr const char* kUsage =
    "usage: fastest [--seconds N] [--positions P] [--threads T] [--distance M] [--clicks K] "
    "[--double-click MS] [--baseline]";
// The search's budget by default, in millions of positions: on the machine
// the tool is made on, it ends well within the default time even under load.
constexpr double kDefaultMillions = 60;

// Returns the exit code rather than exiting, so that Parse can hand the result of a failed check
// straight back to main.
int Usage(const std::string& problem) {
  std::cerr << "fastest: " << problem << "; " << kUsage << '\n';
  return kInputError;
}

// Asked-for help goes to standard output, where a failed write counts and makes the exit code 1;
// the usage line after a mistake goes to standard error.
int Help() {
  Unit1::StandardOutput out;
  out.stream() << kUsage
               << "\n"
                  "Searches for the quickest race and prints it as a racesim script; the\n"
                  "summary goes to standard error.\n"
                  "  --seconds N   time to spend, 1 to 3600 (default 110), half of it at\n"
                  "                most on the lower bound and its way; a search still\n"
                  "                within its positions when the time runs out stops there\n"
                  "  --positions P millions of positions the search explores from the start,\n"
                  "                1 to 100000 (default 60), and two thirds as many again\n"
                  "                re-planning the end of the best race: the same number\n"
                  "                gives the same race on every machine\n"
                  "  --threads T   threads to work on, 1 to 256 (default: every core the\n"
                  "                process may use); the race is the same for any number\n"
                  "  --distance M  metres to cover, 1 to 2000 (default 2000)\n"
                  "  --clicks K    gear clicks between two ticks that are walked breadth\n"
                  "                first, 0 to 32 (default 10; 12 at least along the\n"
                  "                bound's way); pumps of up to 62 clicks come on top,\n"
                  "                unless K is 0\n"
                  "  --double-click MS\n"
                  "                the window's double-click interval, 0 to 10000 (default 400):\n"
                  "                two clicks in a row on one key within it go to points\n"
                  "                20 px apart, so a real pointer plays the race; 0 clicks\n"
                  "                every key at its centre\n"
                  "  --baseline    print the best shift-up rule's script instead\n";
  return out.Finish("fastest") ? 0 : 1;
}

// The number must take up the whole text: "12s" stops short of the end and an empty text gives an
// error code. A "nan" parses but fails both comparisons, so it is refused too. A number out of
// range is already in `value` when this returns false, so callers must not go on with it.
bool ParseNumber(const std::string& text, double low, double high, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc{} && result.ptr == end && value >= low && value <= high;
}

// Replays the script as racesim does and returns the clock text of the first
// race tick at or past the target, or "" if none gets there.
std::string ReplayedClock(const std::string& script, double target, std::string& failure) {
  std::istringstream in(script);
  const Unit1::ParsedScript parsed = Unit1::ParseScript(in, false);
  if (parsed.error) {
    failure = "line " + std::to_string(parsed.error->line) + ": " + parsed.error->message;
    return "";
  }
  std::string clock;
  std::ostringstream csv;
  // RunScript's own result is the failure text, empty if the script ran through. The CSV it writes
  // is dropped; only the clock seen by the callback matters here.
  failure = Unit1::RunScript(parsed.actions, "", csv, [&](const Unit1::HeadlessGame& play) {
    const Unit1::Game& game = play.game();
    // Only the first match is kept: the script runs on past the finishing tick, and later calls
    // must not replace the clock read there.
    if (clock.empty() && game.start.Race_On && game.car.Dist >= target)
      clock = game.display.Label1.Str();
  });
  // A replay that failed gives no clock, even if the car had reached the target before the
  // failure.
  return failure.empty() ? clock : "";
}

// Whether racesim's replay finishes the script at `clock`; says why not.
bool ReplaysTo(const std::string& script, double target, const std::string& clock) {
  std::string failure;
  const std::string replayed = ReplayedClock(script, target, failure);
  if (replayed == clock) return true;
  std::cerr << "fastest: racesim replays the script to '" << replayed << "', not '" << clock << "'"
            << (failure.empty() ? "" : ": " + failure) << '\n';
  return false;
}

// Reads the arguments into `request`; an exit code if the program ends here.
std::optional<int> Parse(int argc, char** argv, fastest::Request& request) {
  fastest::Options& options = request.search;
  double millions = kDefaultMillions;
  // Help is looked for before any argument is checked, so it wins beside a wrong one, and even
  // where a value should stand, as in "--seconds --help".
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return Help();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--baseline") {
      request.baseline_only = true;
      continue;
    }
    // Every option but --baseline takes the next argument as its value. Checking here that there
    // is one lets each branch below read argv[++i]; at the end of the list that would be the null
    // pointer, which no std::string can be made from.
    if ((arg == "--seconds" || arg == "--positions" || arg == "--threads" || arg == "--distance" ||
         arg == "--clicks" || arg == "--double-click") &&
        i + 1 == argc)
      return Usage(arg + " needs a number");
    if (arg == "--seconds") {
      // The increment has moved on to the value, so argv[i] in the message is the text refused. An
      // option given twice keeps its last value.
      if (!ParseNumber(argv[++i], 1, 3600, options.seconds))
        return Usage("--seconds takes a number from 1 to 3600, not '" + std::string(argv[i]) + "'");
    } else if (arg == "--positions") {
      if (!ParseNumber(argv[++i], 1, 100000, millions))
        return Usage("--positions takes millions from 1 to 100000, not '" + std::string(argv[i]) +
                     "'");
    } else if (arg == "--threads") {
      double threads = 0;
      // Read as a double and then checked for a fraction, so "8", "8.0" and "8e0" all give 8
      // threads, while "2.5" is refused.
      if (!ParseNumber(argv[++i], 1, 256, threads) || threads != std::trunc(threads))
        return Usage("--threads takes a whole number from 1 to 256, not '" + std::string(argv[i]) +
                     "'");
      options.threads = static_cast<int>(threads);
    } else if (arg == "--distance") {
      if (!ParseNumber(argv[++i], 1, Unit1::kRaceMetres, options.target))
        return Usage("--distance takes metres from 1 to 2000, not '" + std::string(argv[i]) + "'");
    } else if (arg == "--clicks") {
      double clicks = 0;
      if (!ParseNumber(argv[++i], 0, fastest::kMaxWordLength, clicks) ||
          clicks != std::trunc(clicks))
        return Usage("--clicks takes a whole number from 0 to 32, not '" + std::string(argv[i]) +
                     "'");
      options.word_length = static_cast<int>(clicks);
    } else if (arg == "--double-click") {
      double ms = 0;
      if (!ParseNumber(argv[++i], 0, 10000, ms) || ms != std::trunc(ms))
        return Usage("--double-click takes whole milliseconds from 0 to 10000, not '" +
                     std::string(argv[i]) + "'");
      request.double_click_ms = static_cast<int>(ms);
    } else {
      return Usage("unknown argument '" + arg + "'");
    }
  }
  // Worked out after the loop, so that the default goes the same way as a number given: 60 makes
  // 60,000,000 positions from the start and 40,000,000 for re-planning the end. The lower limit of
  // one million keeps the budget off 0, which the search takes as no limit, and the upper one,
  // 100,000 million, needs the 64 bits.
  options.budget = static_cast<std::int64_t>(millions * 1e6);
  options.end_budget = options.budget * 2 / 3;
  return std::nullopt;
}

// What the run did, after the summary: the search's figures and its time.
void PrintFigures(const fastest::Result& result) {
  // Starts with a space and a bare number because it carries on the line that main leaves open
  // after the replayed clock.
  const fastest::Found& found = result.search;
  std::cerr << ' ' << found.positions << " positions in ";
  // The time can cut the first pass too.
  if (found.passes > 0)
    std::cerr << found.passes << " passes (widest " << found.width << ")";
  else
    std::cerr << "part of the first pass";
  if (found.end_passes > 0)
    std::cerr << " and " << found.end_passes << " re-planning the end (" << found.end_width
              << " wide)";
  if (result.followed) std::cerr << ", then the bound's way followed";
  // Adding a half before the cut rounds to the nearest second: 109.6 shows as 110.
  std::cerr << " in " << static_cast<int>(result.seconds + 0.5) << " s"
            << (found.timed_out ? ", cut short by the time before its positions" : "") << ".\n";
}

// The search's progress, called from its threads, as a line on a terminal.
std::function<void(std::int64_t, std::int32_t, double)> ProgressOn(Unit1::ProgressLine& line,
                                                                   std::mutex& shown) {
  // The function holds references to the line and the mutex, so both must outlive every call of
  // it.
  return [&line, &shown](std::int64_t positions, std::int32_t best, double left) {
    // A best of 0 ticks means that no race has been found yet, not a race of no length.
    const std::string best_text =
        best ? Unit1::ClockText(fastest::RaceTimeAfter(best)) : std::string("none yet");
    // One caller at a time may write the line; the text of the best race is made before the lock,
    // to hold it briefly.
    std::lock_guard lock(shown);
    line.Show(std::to_string(positions) + " positions, best " + best_text + ", " +
              std::to_string(static_cast<long long>(left + 0.5)) + " s left");
  };
}

}  // namespace

int main(int argc, char** argv) {
  fastest::Request request;
  // A code comes back for help as well as for mistakes, so ending here can also mean success.
  if (const std::optional<int> exit = Parse(argc, argv, request)) return *exit;

  fastest::Result result;
  {
    Unit1::ProgressLine line;
    std::mutex shown;
    // Without a line to show, the callback stays empty and the search skips its reports.
    if (line.shown()) request.search.progress = ProgressOn(line, shown);
    result = fastest::FastestRace(request);
  }  // the line cleared before what follows
  if (!result.failure.empty()) {
    std::cerr << "fastest: " << result.failure << '\n';
    return 1;
  }
  // The check comes before any output, so a script that replays to another clock never reaches
  // standard output.
  if (!ReplaysTo(result.script, request.search.target, result.clock)) return 1;
  Unit1::StandardOutput out;
  out.stream() << result.script;
  // The summary waits until the script is known to be written, so it never describes a race that
  // was not delivered.
  if (!out.Finish("fastest")) return 1;
  std::cerr << result.summary << "\nReplayed in racesim to " << result.clock << ".";
  // The rule's race alone has no search behind it, so there are no figures to add and only the
  // line is ended.
  if (request.baseline_only)
    std::cerr << '\n';
  else
    PrintFigures(result);
  return 0;
}
