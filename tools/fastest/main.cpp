// fastest: finds the quickest race it can, checks it against racesim's replay
// and prints it as a racesim script; the summary goes to standard error.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "race/texts.h"
#include "tools/cli/standard_output.h"
#include "tools/fastest/race.h"
#include "tools/replay/script.h"

namespace {

namespace fastest = Unit1::fastest;

constexpr int kInputError = 2;
constexpr const char* kUsage =
    "usage: fastest [--seconds N] [--positions P] [--distance M] [--clicks K] [--double-click MS] "
    "[--baseline]";
// The search's budget by default, in millions of positions: on the machine
// the tool is made on, it ends well within the default time even under load.
constexpr double kDefaultMillions = 60;
// Cars kept per tick along the bound's way, and the gear clicks walked
// breadth first between its ticks, at least: few cars, each with more ways
// to keep to the way.
constexpr std::size_t kFollowWidth = 50;
constexpr int kFollowClicks = 12;
// The shift-up rules are tried this far; a search without their time stops
// here too.
constexpr std::int32_t kMostRaceTicks = 5000;

int Usage(const std::string& problem) {
  std::cerr << "fastest: " << problem << "; " << kUsage << '\n';
  return kInputError;
}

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
  failure = Unit1::RunScript(parsed.actions, "", csv, [&](const Unit1::HeadlessGame& play) {
    const Unit1::Game& game = play.game();
    if (clock.empty() && game.start.Race_On && game.car.Dist >= target)
      clock = game.display.Label1.Str();
  });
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

// "1 race tick", "2 race ticks".
std::string Ticks(std::int64_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

int main(int argc, char** argv) {
  fastest::Options options;
  // The search lets every click act; the script places the clicks so that
  // the platform doubles none of them.
  int double_click_ms = fastest::kDefaultDoubleClickMs;
  bool baseline_only = false;
  double millions = kDefaultMillions;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return Help();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--baseline") {
      baseline_only = true;
      continue;
    }
    if ((arg == "--seconds" || arg == "--positions" || arg == "--distance" || arg == "--clicks" ||
         arg == "--double-click") &&
        i + 1 == argc)
      return Usage(arg + " needs a number");
    if (arg == "--seconds") {
      if (!ParseNumber(argv[++i], 1, 3600, options.seconds))
        return Usage("--seconds takes a number from 1 to 3600, not '" + std::string(argv[i]) + "'");
    } else if (arg == "--positions") {
      if (!ParseNumber(argv[++i], 1, 100000, millions))
        return Usage("--positions takes millions from 1 to 100000, not '" + std::string(argv[i]) +
                     "'");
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
      double_click_ms = static_cast<int>(ms);
    } else {
      return Usage("unknown argument '" + arg + "'");
    }
  }

  options.budget = static_cast<std::int64_t>(millions * 1e6);
  options.end_budget = options.budget * 2 / 3;

  const bool terminal = isatty(STDERR_FILENO) != 0;
  std::mutex print;
  auto last_shown = std::chrono::steady_clock::now();
  if (terminal) {
    options.progress = [&](std::int64_t positions, std::int32_t best, double left) {
      std::lock_guard lock(print);
      const auto now = std::chrono::steady_clock::now();
      if (now - last_shown < std::chrono::milliseconds(200)) return;
      last_shown = now;
      std::fprintf(
          stderr, "\r%lld positions, best %s, %.0f s left   ", static_cast<long long>(positions),
          best ? Unit1::ClockText(fastest::RaceTimeAfter(best)).c_str() : "none yet", left);
      std::fflush(stderr);
    };
  }

  const auto began = std::chrono::steady_clock::now();
  const fastest::Baseline baseline = fastest::BestShiftRule(options.target);
  std::ostringstream rule;
  if (baseline.outcome.finished)
    rule << "single rule \"shift up at R rpm\": R = " << baseline.rpm << ", "
         << Unit1::ClockText(baseline.outcome.race_time) << " ("
         << Ticks(baseline.outcome.race_ticks, "race tick") << ")";
  const std::string rule_strategy =
      "Start, open the throttle and engage first as the race starts, then shift up\n"
      "one gear before every tick that finds the revolutions at R or more.";
  if (baseline_only) {
    if (!baseline.outcome.finished) {
      std::cerr << "fastest: no shift-up rule reaches " << options.target << " m\n";
      return 1;
    }
    std::ostringstream text;
    text << "The best " << rule.str() << " to " << options.target << " m.\n" << rule_strategy;
    const std::string summary = text.str();
    const std::string script =
        fastest::Script(baseline.plan, options.target, summary, double_click_ms);
    const std::string clock = Unit1::ClockText(baseline.outcome.race_time);
    if (!ReplaysTo(script, options.target, clock)) return 1;
    Unit1::StandardOutput out;
    out.stream() << script;
    if (!out.Finish("fastest")) return 1;
    std::cerr << summary << "\nReplayed in racesim to " << clock << ".\n";
    return 0;
  }
  // The shift rule is a race too: only a faster one is worth looking for, and
  // it is the answer when none turns up. It makes one gear click at a time.
  const bool rule_allowed = baseline.outcome.finished && options.word_length >= 1;
  options.max_ticks = baseline.outcome.finished ? baseline.outcome.race_ticks : kMostRaceTicks;
  // The bound takes at most half the time given, and is weaker if cut: cut,
  // it also gives the search no top speed. With the default it takes about
  // a quarter, and the search, which stops at its positions, about a half.
  const auto bound_until = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(options.seconds / 2));
  const auto until = began + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(options.seconds));
  const fastest::Relaxed relaxed = fastest::Relax(
      options.target, [&] { return std::chrono::steady_clock::now() > bound_until; });
  // Its top speed holds for the ticks it worked out, so only for all when it
  // reached the target.
  if (relaxed.furthest.back() >= options.target) options.top_speed = relaxed.top_speed;
  const std::int32_t bound = relaxed.Bound();
  // The relaxation again, kept to the races that could still finish within
  // the bound, for its way there: one that a real car can nearly follow.
  const fastest::Sketch sketch =
      options.top_speed > 0
          ? fastest::SketchRace(options.target, bound, options.top_speed,
                                [&] { return std::chrono::steady_clock::now() > bound_until; })
          : fastest::Sketch{};
  // The bound's time comes out of the time given.
  options.seconds = std::max(
      1.0, options.seconds -
               std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  fastest::Found found = fastest::FindFastest(options);
  // A race along the bound's way, from the start of the race found, may
  // beat it: the search's beam spreads over every place in the random
  // sequence, the way knows where the boosts pay.
  bool followed = false;
  if (found.finished && found.race_ticks > bound)
    if (const std::optional<fastest::Plan> plan = fastest::Follow(
            found.plan, sketch.way, options.target, found.race_ticks,
            options.word_length > 0 ? std::max(options.word_length, kFollowClicks) : 0,
            kFollowWidth, [&] { return std::chrono::steady_clock::now() > until; })) {
      const fastest::Outcome outcome = fastest::Play(*plan, options.target);
      if (outcome.finished && outcome.race_ticks < found.race_ticks) {
        found.plan = *plan;
        found.race_ticks = outcome.race_ticks;
        found.race_time = outcome.race_time;
        followed = true;
      }
    }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (terminal) std::fprintf(stderr, "\r%70s\r", "");

  if (!found.finished && !rule_allowed) {
    std::cerr << "fastest: " << (found.exhaustive ? "no race" : "found no race") << " with at most "
              << options.word_length << " gear clicks between ticks "
              << (found.exhaustive ? "reaches " : "that reaches ") << options.target
              << " m in under " << options.max_ticks << " race ticks"
              << (found.exhaustive
                      ? ""
                      : " within " + std::to_string(static_cast<int>(options.seconds)) + " s")
              << '\n';
    return 1;
  }
  const fastest::Plan& plan = found.finished ? found.plan : baseline.plan;
  const std::int32_t race_ticks = found.finished ? found.race_ticks : baseline.outcome.race_ticks;
  const std::string clock =
      Unit1::ClockText(found.finished ? found.race_time : baseline.outcome.race_time);
  std::ostringstream summary;
  summary << "Fastest race found: " << clock << " (" << Ticks(race_ticks, "race tick") << ") to "
          << options.target << " m"
          << (found.finished ? "" : ", by the best single rule: none faster turned up") << ".\n";
  if (baseline.outcome.finished) summary << "Best " << rule.str() << ".\n";
  summary << "Lower bound for any race: " << Unit1::ClockText(fastest::RaceTimeAfter(bound)) << " ("
          << Ticks(bound, "race tick") << "); "
          << (race_ticks == bound ? std::string("the race found is the fastest")
                                  : "gap " + Ticks(race_ticks - bound, "tick"))
          << ".\n";
  summary << (double_click_ms > 0
                  ? "A click on the key clicked just before, within " +
                        std::to_string(double_click_ms) +
                        " ms, goes to a point 20 px from\nthe last, so no press is a double-click "
                        "and a real pointer plays the race.\n"
                  : std::string("Every click acts, also those a real pointer would double.\n"));
  if (!found.finished) {
    summary << rule_strategy;
  } else {
    summary << "Strategy: ride the throttle up through the low gears, trading revolutions\n"
               "for gears with words of clicks. Once the car is fast, a gear up adds\n"
               "10 x Speed - 3000 rpm and a gear down multiplies the revolutions, so a word\n"
               "of clicks just before a tick puts fourth gear far above anything the engine\n"
               "reaches alone: a boost. The next word shifts up past 8000 rpm, which throws\n"
               "the revolutions below zero, and gears down to neutral: the engine stops at\n"
               "0 rpm and cools while the car keeps its speed. A throttle tick in neutral\n"
               "brings revolutions back for the next boost. Ticks in neutral above 11000 rpm\n"
               "spend the fixed random sequence's draws, two a tick for 1 km/h, so that a\n"
               "boost meets small pull-backs; once boosts stop paying, the car coasts in\n"
               "neutral to the finish.";
  }

  const std::string script = fastest::Script(plan, options.target, summary.str(), double_click_ms);
  if (!ReplaysTo(script, options.target, clock)) return 1;
  Unit1::StandardOutput out;
  out.stream() << script;
  if (!out.Finish("fastest")) return 1;
  std::cerr << summary.str() << "\nReplayed in racesim to " << clock << ". " << found.positions
            << " positions in " << found.passes << " passes (widest " << found.width << ")";
  if (found.end_passes > 0)
    std::cerr << " and " << found.end_passes << " re-planning the end (" << found.end_width
              << " wide)";
  if (followed) std::cerr << ", then the bound's way followed";
  std::cerr << " in " << static_cast<int>(seconds + 0.5) << " s"
            << (found.timed_out ? ", cut short by the time before its positions" : "") << ".\n";
  return 0;
}
