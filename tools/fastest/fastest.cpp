#include "tools/fastest/fastest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>

#include "race/texts.h"
#include "tools/fastest/bound.h"
#include "tools/fastest/follow.h"

namespace Unit1::fastest {
namespace {

using Clock = std::chrono::steady_clock;

// Cars kept per tick along the bound's way, and the gear clicks walked
// breadth first between its ticks, at least: few cars, each with more ways
// to keep to the way.
constexpr std::size_t kFollowWidth = 50;
constexpr int kFollowClicks = 12;
// The shift-up rules are tried this far; a search without their time stops
// here too.
constexpr std::int32_t kMostRaceTicks = 5000;

constexpr const char* kRuleStrategy =
    "Start, open the throttle and engage first as the race starts, then shift up\n"
    "one gear before every tick that finds the revolutions at R or more.";
constexpr const char* kStrategy =
    "Strategy: ride the throttle up through the low gears, trading revolutions\n"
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

// "1 race tick", "2 race ticks".
std::string Ticks(std::int64_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

Clock::time_point After(Clock::time_point from, double seconds) {
  return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double SecondsSince(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The rule's figures, as both summaries name it: "single rule ...: R = 7900,
// 28:91 (482 race ticks)"; empty if no rule finishes.
std::string RuleText(const Baseline& baseline) {
  std::ostringstream rule;
  if (baseline.outcome.finished)
    rule << "single rule \"shift up at R rpm\": R = " << baseline.rpm << ", "
         << ClockText(baseline.outcome.race_time) << " ("
         << Ticks(baseline.outcome.race_ticks, "race tick") << ")";
  return rule.str();
}

void RuleAlone(const Request& request, Result& result) {
  const double target = request.search.target;
  const Baseline& baseline = result.baseline;
  if (!baseline.outcome.finished) {
    std::ostringstream failure;
    failure << "no shift-up rule reaches " << target << " m";
    result.failure = failure.str();
    return;
  }
  result.plan = baseline.plan;
  result.race_ticks = baseline.outcome.race_ticks;
  result.race_time = baseline.outcome.race_time;
  result.clock = ClockText(result.race_time);
  std::ostringstream summary;
  summary << "The best " << RuleText(baseline) << " to " << target << " m.\n" << kRuleStrategy;
  result.summary = summary.str();
}

std::string Summary(const Request& request, const Result& result, bool searched) {
  std::ostringstream summary;
  summary << "Fastest race found: " << result.clock << " (" << Ticks(result.race_ticks, "race tick")
          << ") to " << request.search.target << " m"
          << (searched ? "" : ", by the best single rule: none faster turned up") << ".\n";
  if (result.baseline.outcome.finished) summary << "Best " << RuleText(result.baseline) << ".\n";
  summary << "Lower bound for any race: " << ClockText(RaceTimeAfter(result.bound)) << " ("
          << Ticks(result.bound, "race tick") << "); "
          << (result.race_ticks == result.bound
                  ? std::string("the race found is the fastest")
                  : "gap " + Ticks(result.race_ticks - result.bound, "tick"))
          << ".\n";
  summary << (request.double_click_ms > 0
                  ? "A click on the key clicked just before, within " +
                        std::to_string(request.double_click_ms) +
                        " ms, goes to a point 20 px from\nthe last, so no press is a double-click "
                        "and a real pointer plays the race.\n"
                  : std::string("Every click acts, also those a real pointer would double.\n"));
  if (!result.cut.empty())
    summary << "The time cut short " << result.cut
            << ", so another machine may find a faster race:\n"
            << "give it --seconds " << static_cast<int>(std::min(3600.0, std::ceil(result.needs)))
            << ".\n";
  summary << (searched ? kStrategy : kRuleStrategy);
  return summary.str();
}

// The bound and its way, the search, and the race along the way; the rule's
// race if none is faster.
void Search(const Request& request, Clock::time_point began, Result& result) {
  Options options = request.search;
  const Baseline& baseline = result.baseline;
  // The shift rule is a race too: only a faster one is worth looking for, and
  // it is the answer when none turns up. It makes one gear click at a time.
  const bool rule_allowed = baseline.outcome.finished && options.word_length >= 1;
  options.max_ticks = baseline.outcome.finished ? baseline.outcome.race_ticks : kMostRaceTicks;
  // The bound takes at most half the time given, and is weaker if cut: cut,
  // it also gives the search no top speed. With the default it takes about
  // a quarter, and the search, which stops at its positions, about a half.
  const Clock::time_point bound_until = After(began, options.seconds / 2);
  const Clock::time_point until = After(began, options.seconds);
  const auto bound_over = [&] { return Clock::now() > bound_until; };
  const Relaxed relaxed = Relax(options.target, bound_over, options.threads);
  if (relaxed.furthest.back() < options.target) result.cut = "the lower bound";
  // Its top speed holds for the ticks it worked out, so only for all when it
  // reached the target.
  if (relaxed.furthest.back() >= options.target) options.top_speed = relaxed.top_speed;
  result.bound = relaxed.Bound();
  result.bound_seconds = SecondsSince(began);
  // The relaxation again, kept to the races that could still finish within
  // the bound, for its way there: one that a real car can nearly follow.
  const Sketch sketch =
      options.top_speed > 0
          ? SketchRace(options.target, result.bound, options.top_speed, bound_over, options.threads)
          : Sketch{};
  if (result.cut.empty() && sketch.way.empty() && bound_over()) result.cut = "the bound's way";
  // The bound's time comes out of the time given.
  const double bound_seconds = SecondsSince(began);
  result.way_seconds = bound_seconds - result.bound_seconds;
  options.seconds = std::max(0.0, options.seconds - bound_seconds);
  result.search = FindFastest(options);
  const Found& found = result.search;
  if (result.cut.empty() && found.timed_out)
    result.cut = found.end_cut ? "the re-planning of the end" : "the passes from the start";
  // What the cut phase needs: the search's positions come at a rate the
  // run has seen, and the race along the way takes a small part of the
  // time after them. The bound's phases give no such measure of what is
  // left: twice the time.
  result.needs = 2 * request.search.seconds;
  if (!result.cut.empty() && found.timed_out && found.positions > 0) {
    const double searched = SecondsSince(began) - bound_seconds;
    const double positions = static_cast<double>(options.budget + options.end_budget);
    result.needs = std::max(
        request.search.seconds + 1,
        1.25 * (bound_seconds + searched * positions / static_cast<double>(found.positions)));
  }
  result.plan = found.finished ? found.plan : baseline.plan;
  result.race_ticks = found.finished ? found.race_ticks : baseline.outcome.race_ticks;
  result.race_time = found.finished ? found.race_time : baseline.outcome.race_time;
  // A race along the bound's way, from the start of the race found, may beat
  // it: the search's beam spreads over every place in the random sequence,
  // the way knows where the boosts pay.
  if (found.finished && found.race_ticks > result.bound) {
    const Clock::time_point following = Clock::now();
    const std::optional<Plan> plan = Follow(
        found.plan, sketch.way, options.target, found.race_ticks,
        options.word_length > 0 ? std::max(options.word_length, kFollowClicks) : 0, kFollowWidth,
        [&] { return Clock::now() > until; }, options.threads);
    result.follow_seconds = SecondsSince(following);
    if (plan) {
      const Outcome outcome = Play(*plan, options.target);
      if (outcome.finished && outcome.race_ticks < found.race_ticks) {
        result.plan = *plan;
        result.race_ticks = outcome.race_ticks;
        result.race_time = outcome.race_time;
        result.followed = true;
      }
    } else if (result.cut.empty() && Clock::now() > until) {
      result.cut = "the race along the bound's way";
    }
  }
  if (!found.finished && !rule_allowed) {
    std::ostringstream failure;
    failure << (found.exhaustive ? "no race" : "found no race") << " with at most "
            << options.word_length << " gear clicks between ticks "
            << (found.exhaustive ? "reaches " : "that reaches ") << options.target << " m in under "
            << options.max_ticks << " race ticks"
            << (found.exhaustive
                    ? ""
                    : " within " + std::to_string(static_cast<int>(options.seconds)) + " s");
    result.failure = failure.str();
    return;
  }
  result.clock = ClockText(result.race_time);
  result.summary = Summary(request, result, found.finished);
}

}  // namespace

Result FastestRace(const Request& request) {
  const Clock::time_point began = Clock::now();
  Result result;
  result.baseline = BestShiftRule(request.search.target);
  if (request.baseline_only)
    RuleAlone(request, result);
  else
    Search(request, began, result);
  result.seconds = SecondsSince(began);
  if (result.failure.empty())
    result.script =
        Script(result.plan, request.search.target, result.summary, request.double_click_ms);
  return result;
}

}  // namespace Unit1::fastest
