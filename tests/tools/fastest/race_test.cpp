// The fastest race's exploration: against an independent enumeration of
// every input, against racesim's replay of its scripts, and its bound.

#include "tools/fastest/race.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/keypad.h"
#include "tools/replay/script.h"

namespace {

namespace fastest = Unit1::fastest;
using fastest::Decision;
using fastest::Plan;
using fastest::Race;
using Unit1::kThrottleClosed;
using Unit1::kThrottleOpen;

// Every word of at most `length` clicks of keys 1, 2 and 3 in every order,
// literally, including clicks on keys that are unavailable at that moment.
std::vector<Decision> AllDecisions(int length) {
  std::vector<Decision> all{Decision{}};
  for (std::size_t begin = 0, n = 0; static_cast<int>(n) < length; ++n) {
    const std::size_t end = all.size();
    for (std::size_t i = begin; i < end; ++i)
      for (fastest::Click key :
           {fastest::Click::Down, fastest::Click::Throttle, fastest::Click::Up}) {
        Decision longer = all[i];
        longer.Push(key);
        all.push_back(longer);
      }
    begin = end;
  }
  return all;
}

// The fewest race ticks to the target over every decision sequence, found
// without the exploration's merging: the countdown (throttle only) keeps the
// distinct whole games, the race part tries every sequence depth first.
int LiteralFewestTicks(double target, int length, int most_ticks) {
  const std::vector<Decision> decisions = AllDecisions(length);
  std::vector<Race> layer{Race::Started()};
  while (!layer.front().start.Race_On) {
    std::vector<Race> next;
    // Whole games compared, bucketed by their revolutions to stay quick.
    std::map<std::pair<double, std::uint32_t>, std::vector<std::size_t>> buckets;
    for (const Race& from : layer)
      for (bool toggle : {false, true}) {
        Race race = from;
        fastest::Apply(race, Decision::Of(toggle, 0, 0));
        race.Tick();
        auto& bucket = buckets[{race.car.Rpm, race.car.Random_Seed}];
        bool seen = false;
        for (std::size_t i : bucket) seen = seen || next[i].parts() == race.parts();
        if (seen) continue;
        bucket.push_back(next.size());
        next.push_back(race);
      }
    layer = std::move(next);
  }
  int best = 0;
  std::function<void(const Race&)> descend = [&](const Race& from) {
    if (best && from.race_ticks + 1 >= best) return;
    if (from.race_ticks >= most_ticks) return;
    for (const Decision& decision : decisions) {
      Race race = from;
      fastest::Apply(race, decision);
      race.Tick();
      if (race.car.Dist >= target) {
        best = race.race_ticks;
        return;
      }
      if (race.Running()) descend(race);
    }
  };
  for (const Race& race : layer)
    if (race.car.Dist >= target) best = best ? std::min(best, race.race_ticks) : race.race_ticks;
  for (const Race& race : layer) descend(race);
  return best;
}

struct ShortRace {
  double target;
  int word_length;
  bool literal;  // also against the literal enumeration (slow beyond two clicks)
};

class ShortRaces : public ::testing::TestWithParam<ShortRace> {};

TEST_P(ShortRaces, TheExplorationAgreesWithEveryInputTried) {
  const ShortRace race = GetParam();
  const int fewest = fastest::BruteForce(race.target, race.word_length, 20);
  ASSERT_GT(fewest, 0);
  if (race.literal) {
    EXPECT_EQ(LiteralFewestTicks(race.target, race.word_length, 6), fewest);
  }

  fastest::Options options;
  options.target = race.target;
  options.word_length = race.word_length;
  options.seconds = 3600;
  const fastest::Found found = fastest::FindFastest(options);
  ASSERT_TRUE(found.finished);
  EXPECT_TRUE(found.exhaustive);
  EXPECT_EQ(found.race_ticks, fewest);
  const fastest::Outcome played = fastest::Play(found.plan, race.target);
  EXPECT_TRUE(played.finished);
  EXPECT_EQ(played.race_ticks, fewest);
  EXPECT_LE(fastest::LowerBoundTicks(race.target), fewest);
}

INSTANTIATE_TEST_SUITE_P(Exhaustive, ShortRaces,
                         ::testing::Values(ShortRace{0.6, 2, true}, ShortRace{1, 2, false},
                                           ShortRace{1, 4, false}, ShortRace{1, 6, false},
                                           ShortRace{1.5, 3, false}));

class KnownRaces : public ::testing::TestWithParam<ShortRace> {};

// A race already known bounds the search: only faster ones are looked for.
TEST_P(KnownRaces, LimitTheSearchToFasterOnes) {
  const ShortRace race = GetParam();
  const int fewest = fastest::BruteForce(race.target, race.word_length, 20);
  ASSERT_GT(fewest, 0);
  fastest::Options options;
  options.target = race.target;
  options.word_length = race.word_length;
  options.seconds = 3600;
  // States that cannot finish in time even at the bound's top speed go.
  options.top_speed = fastest::Relax(race.target).top_speed;
  options.max_ticks = fewest + 1;
  const fastest::Found faster = fastest::FindFastest(options);
  ASSERT_TRUE(faster.finished);
  EXPECT_EQ(faster.race_ticks, fewest);
  options.max_ticks = fewest;
  const fastest::Found none = fastest::FindFastest(options);
  EXPECT_FALSE(none.finished) << none.race_ticks << " race ticks";
  EXPECT_TRUE(none.exhaustive);
}

INSTANTIATE_TEST_SUITE_P(Exhaustive, KnownRaces,
                         ::testing::Values(ShortRace{1, 2, false}, ShortRace{1.5, 3, false}));

class Budgets : public ::testing::TestWithParam<std::int64_t> {};

// A budget of positions decides the race, not the threads or the time: the
// same budget gives the same script on one thread and on two, four or
// eight, and the search stops once it is spent.
TEST_P(Budgets, DecideTheRaceWhateverTheThreads) {
  fastest::Options options;
  options.target = 400;
  options.word_length = 8;
  options.seconds = 3600;
  options.budget = GetParam();
  options.threads = 1;
  const fastest::Found one = fastest::FindFastest(options);
  ASSERT_TRUE(one.finished);
  EXPECT_FALSE(one.timed_out);
  const std::string script = fastest::Script(one.plan, 400, "", 0);
  for (int threads : {2, 4, 8}) {
    options.threads = threads;
    const fastest::Found many = fastest::FindFastest(options);
    ASSERT_TRUE(many.finished) << threads << " threads";
    EXPECT_EQ(many.race_ticks, one.race_ticks) << threads << " threads";
    EXPECT_EQ(many.positions, one.positions) << threads << " threads";
    EXPECT_EQ(many.passes, one.passes) << threads << " threads";
    EXPECT_EQ(fastest::Script(many.plan, 400, "", 0), script) << threads << " threads";
  }
  options.threads = 1;
  EXPECT_GE(one.positions, GetParam());
  // Its passes are those that fit in the budget whole; the next one stopped
  // at its first tick past the budget, short of its end.
  options.budget = 0;
  options.max_passes = one.passes;
  EXPECT_LE(fastest::FindFastest(options).positions, GetParam());
  options.max_passes = one.passes + 1;
  const fastest::Found longer = fastest::FindFastest(options);
  EXPECT_EQ(longer.passes, one.passes + 1);
  EXPECT_GT(longer.positions, one.positions);
}

// Budgets that end in the first pass and in the second.
INSTANTIATE_TEST_SUITE_P(Positions, Budgets, ::testing::Values(500'000, 2'000'000));

// The relaxation files each tick's cells by rows of draws used, a row to a
// thread, so that every cell merges its corners in the order of one thread
// alone: joined corners depend on it. Any number of threads gives the bound,
// its top speed and its way of one, to the last bit.
class Threads : public ::testing::TestWithParam<int> {};

TEST_P(Threads, WorkOutTheBoundAndItsWayAsOneDoes) {
  constexpr double kTarget = 10;
  static const fastest::Relaxed one = fastest::Relax(kTarget, {}, 1);
  static const fastest::Sketch way =
      fastest::SketchRace(kTarget, one.Bound(), one.top_speed, {}, 1);
  ASSERT_FALSE(way.way.empty());
  const fastest::Relaxed many = fastest::Relax(kTarget, {}, GetParam());
  EXPECT_EQ(many.furthest, one.furthest);
  EXPECT_EQ(many.top_speed, one.top_speed);
  const fastest::Sketch sketch =
      fastest::SketchRace(kTarget, one.Bound(), one.top_speed, {}, GetParam());
  EXPECT_EQ(sketch.furthest, way.furthest);
  ASSERT_EQ(sketch.way.size(), way.way.size());
  for (std::size_t i = 0; i < way.way.size(); ++i) {
    EXPECT_EQ(sketch.way[i].tick, way.way[i].tick);
    EXPECT_EQ(sketch.way[i].draws, way.way[i].draws) << "tick " << way.way[i].tick;
    EXPECT_EQ(sketch.way[i].gear, way.way[i].gear) << "tick " << way.way[i].tick;
    EXPECT_EQ(sketch.way[i].turning, way.way[i].turning) << "tick " << way.way[i].tick;
  }
}

// Every cell of every tick, corners in their order, as one thread files
// them: a cell that took its corners in another order would join others
// later, which the bound and its way show only far down the road.
TEST_P(Threads, FileTheRelaxationsCellsAsOneDoes) {
  constexpr std::int32_t kTicks = 10;
  static const std::vector<std::uint64_t> one = fastest::CellDigests(kTicks, 1);
  const std::vector<std::uint64_t> many = fastest::CellDigests(kTicks, GetParam());
  ASSERT_EQ(many.size(), one.size());
  const auto differ = std::mismatch(one.begin(), one.end(), many.begin());
  EXPECT_TRUE(differ.first == one.end())
      << "the cells after race tick " << differ.first - one.begin() + 1 << " differ";
}

// A pass wide enough to share its ticks out to the threads: the countdown's
// states, all at 0 m, meet from many states before, and the one kept of each
// future must be the one a thread alone keeps, not the one found first.
TEST_P(Threads, KeepTheSearchsStatesAsOneDoes) {
  fastest::Options options;
  options.target = 10;
  options.word_length = 4;
  options.first_width = 256;
  options.max_passes = 1;
  options.seconds = 3600;
  options.threads = 1;
  static const fastest::Found one = fastest::FindFastest(options);
  ASSERT_TRUE(one.finished);
  options.threads = GetParam();
  const fastest::Found many = fastest::FindFastest(options);
  EXPECT_EQ(many.positions, one.positions);
  EXPECT_EQ(fastest::Script(many.plan, options.target, "", 0),
            fastest::Script(one.plan, options.target, "", 0));
}

INSTANTIATE_TEST_SUITE_P(Counts, Threads, ::testing::Values(2, 4, 8));

// With a budget of its own, the search re-plans the best race from its
// boosts: a narrow search's race to 400 m gets faster, keeps its start and
// replays to the ticks reported, the same on one thread and on two.
TEST(EndReplanning, FindsAFasterRaceThatStartsAsTheBestOneDid) {
  fastest::Options options;
  options.target = 400;
  options.word_length = 8;
  options.seconds = 3600;
  options.budget = 500'000;
  options.top_speed = fastest::Relax(options.target).top_speed;
  const fastest::Found from_start = fastest::FindFastest(options);
  ASSERT_TRUE(from_start.finished);
  EXPECT_EQ(from_start.end_passes, 0);

  options.end_budget = 300'000;
  options.threads = 1;
  const fastest::Found one = fastest::FindFastest(options);
  options.threads = 2;
  const fastest::Found two = fastest::FindFastest(options);
  ASSERT_TRUE(one.finished);
  EXPECT_GE(one.end_passes, 1);
  EXPECT_LT(one.race_ticks, from_start.race_ticks);
  EXPECT_EQ(one.passes, from_start.passes) << "the passes from the start are the same";
  const fastest::Outcome played = fastest::Play(one.plan, options.target);
  EXPECT_TRUE(played.finished);
  EXPECT_EQ(played.race_ticks, one.race_ticks);
  EXPECT_EQ(played.race_time, one.race_time);
  EXPECT_EQ(two.race_ticks, one.race_ticks);
  EXPECT_EQ(two.positions, one.positions);
  EXPECT_TRUE(two.plan.decisions == one.plan.decisions);

  // It leaves the earlier race only after that race's first boosts.
  const std::vector<Race> earlier = fastest::Trace(from_start.plan, options.target);
  std::size_t same = 0;
  while (same < one.plan.decisions.size() && same < earlier.size() &&
         one.plan.decisions[same] == from_start.plan.decisions[same])
    ++same;
  ASSERT_GT(same, 0u);
  ASSERT_LT(same, earlier.size());
  EXPECT_GT(earlier[same - 1].car.Speed, 300)
      << "left it at race tick " << earlier[same - 1].race_ticks;
}

// A car in the race at `speed` km/h in `gear` with `rpm`, as a tick leaves
// it, the throttle open.
Race RacingAt(double speed, int gear, double rpm) {
  Race race = Race::Started();
  race.start.Race_On = true;
  race.start.Counting = false;
  race.car.Speed = speed;
  race.car.Gear = gear;
  race.car.Rpm = rpm;
  race.car.Throttle = kThrottleOpen;
  race.keys.available[0] = gear > 0;
  race.keys.available[2] = gear < 6;
  return race;
}

struct Pump {
  double speed;
  int gear;
  double rpm;
};

class Pumps : public ::testing::TestWithParam<Pump> {};

// The most any word can leave in fourth is 2.1 (10 v + 5000): a gear up
// leaves at most 10 v + 5000 in sixth, and two downs multiply by 1.5 and 1.4.
// Near the speed where an up and a down in turn start to gain, getting close
// takes tens of clicks, far beyond the breadth-first walk.
TEST_P(Pumps, ComeCloseToTheMostFourthGearCanHoldAndReplayAsTheyAre) {
  const Pump pump = GetParam();
  const Race race = RacingAt(pump.speed, pump.gear, pump.rpm);
  const double most = 2.1 * (10 * pump.speed + 5000);
  std::vector<std::pair<Race, Decision>> moves;
  std::int64_t made = 0;
  fastest::WordRules walk;
  walk.pumps = false;
  fastest::Moves(race, walk, moves, made);
  double walked = 0;
  for (const auto& [geared, word] : moves)
    if (geared.car.Gear == 4) walked = std::max(walked, geared.car.Rpm);

  // The most the pumps leave in fourth, each word replayed.
  auto fourth = [&](bool aim) {
    fastest::Pumps(race, moves, made, aim);
    EXPECT_FALSE(moves.empty());
    double rpm = 0;
    for (const auto& [geared, word] : moves) {
      Race replayed = race;
      fastest::Apply(replayed, word);
      EXPECT_TRUE(replayed.parts() == geared.parts())
          << "a word of " << int{word.length} << " clicks";
      if (geared.car.Gear == 4) rpm = std::max(rpm, geared.car.Rpm);
    }
    return rpm;
  };
  const double pumped = fourth(false);
  EXPECT_LE(pumped, most);
  EXPECT_GE(pumped, 0.95 * most);
  EXPECT_GT(pumped, walked + 500) << "the pumps go further than ten clicks";

  // Aimed at sixth's most from both ends, they come within a few km/h of a
  // boost; below 300 km/h a gear up takes revolutions away, and aiming finds
  // nothing better.
  const double aimed = fourth(true);
  EXPECT_LE(aimed, most);
  EXPECT_GE(aimed, pumped);
  if (pump.speed > 300) {
    EXPECT_GE(aimed, most - 100) << "short of the most by " << most - aimed;
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Pumps,
                         ::testing::Values(Pump{131.6, 3, 131.6 / 0.018}, Pump{428.5, 0, 500},
                                           Pump{470, 0, 500}, Pump{300, 0, 500},
                                           Pump{392.8, 0, 10194.9}));

// A car that spent draws on ticks in neutral is behind for a while, but its
// next boost may meet smaller pull-backs: the beam keeps the cars nearest the
// finish at every place in the random sequence, even when one place's cars
// could fill it, and the fastest car, though it is far behind.
TEST(Beam, KeepsTheNearestCarsOfEveryDrawAndTheFastest) {
  std::vector<Race> cars;
  auto add = [&cars](std::uint32_t seed, double speed, double dist) {
    Race race = RacingAt(speed, 4, speed / 0.024);
    race.car.Random_Seed = seed;
    race.car.Dist = dist;
    cars.push_back(race);
  };
  for (int i = 0; i < 10; ++i) add(7, 400 + i, 100);
  for (int i = 0; i < 4; ++i) add(9, 380 + i, 100);
  add(7, 410, 0);
  add(7, 200, 1990);
  const std::vector<std::size_t> kept = fastest::Choose(cars, 8, 2000);
  EXPECT_EQ(kept.size(), 8u);
  auto has = [&kept](std::size_t place) {
    return std::find(kept.begin(), kept.end(), place) != kept.end();
  };
  EXPECT_TRUE(has(15)) << "the car nearest the finish";
  EXPECT_TRUE(has(13)) << "the nearest car at the second draw";
  EXPECT_TRUE(has(14)) << "the fastest car";
  EXPECT_FALSE(has(0)) << "the slowest car at the first draw";
}

// On the throttle alone a car high in first gear is slower and behind the
// cars already in second, yet one gear up puts it ahead of them all: the
// beam's fastest car is the fastest after one gear up.
TEST(Beam, KeepsTheCarFastestAfterOneGearUp) {
  std::vector<Race> cars;
  for (int i = 0; i < 10; ++i) {
    const double speed = 50 + 0.5 * i;
    cars.push_back(RacingAt(speed, 2, speed / 0.012));
    cars.back().car.Dist = 6;
  }
  cars.push_back(RacingAt(44, 1, 44 / 0.006));
  cars.back().car.Dist = 5;
  const std::vector<std::size_t> kept = fastest::Choose(cars, 8, 2000);
  EXPECT_NE(std::find(kept.begin(), kept.end(), 10u), kept.end())
      << "first gear at 7333 rpm makes 57 km/h in second, the others stay below 55";
}

TEST(Pumps, NeedTheBreadthFirstWalkToBeAllowedClicks) {
  fastest::WordRules rules;
  rules.max_length = 0;
  std::vector<std::pair<Race, Decision>> moves;
  std::int64_t made = 0;
  fastest::Moves(RacingAt(470, 0, 500), rules, moves, made);
  for (const auto& [geared, word] : moves) EXPECT_EQ(geared.car.Gear, 0);
}

TEST(Search, WithoutGearClicksEndsAtItsLimitWithNoRace) {
  // Only a gear click puts the car in gear: no race moves, and the search
  // ends at the limit instead of running on through the ticks; the clock,
  // far off, plays no part.
  fastest::Options options;
  options.target = 1;
  options.word_length = 0;
  options.seconds = 60;
  options.max_ticks = 60;
  options.max_passes = 1;
  const fastest::Found found = fastest::FindFastest(options);
  EXPECT_FALSE(found.finished);
  EXPECT_EQ(found.passes, 1) << "the first pass ran to its end";
  EXPECT_FALSE(found.timed_out) << "the limit ended it, not the clock";
}

double SecondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The clock stops a pass within a tick too: a wide one takes seconds. The
// first pass, wide and with long words, up to race tick 4, whole; then again
// with the time running out just after its last tick began, wherever the
// machine's speed puts that tick.
TEST(Search, TheClockCutsATickShort) {
  using std::chrono::steady_clock;
  fastest::Options options;
  options.first_width = 1 << 13;
  options.word_length = 14;
  options.max_ticks = 5;
  options.max_passes = 1;
  options.seconds = 600;
  const auto began = steady_clock::now();
  std::int64_t before_last = 0;
  auto last_began = began;
  options.progress = [&](std::int64_t positions, std::int32_t, double) {
    before_last = positions;
    last_began = steady_clock::now();
  };
  const fastest::Found whole = fastest::FindFastest(options);
  const double to_last = std::chrono::duration<double>(last_began - began).count();
  const std::chrono::duration<double> into_last(SecondsSince(last_began) / 8);
  ASSERT_EQ(whole.passes, 1);
  ASSERT_FALSE(whole.timed_out);
  ASSERT_GT(whole.positions, before_last);

  options.seconds = 1.5 * to_last + 0.5;
  options.progress = [&](std::int64_t positions, std::int32_t, double left) {
    if (positions != before_last) return;
    // Awake on time, however busy the machine.
    const auto last_begins =
        steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(
                                  std::chrono::duration<double>(left) - into_last);
    std::this_thread::sleep_until(last_begins - std::chrono::milliseconds(20));
    while (steady_clock::now() < last_begins) {
    }
  };
  const fastest::Found cut = fastest::FindFastest(options);
  EXPECT_TRUE(cut.timed_out);
  EXPECT_EQ(cut.passes, 0);
  EXPECT_GT(cut.positions, before_last) << "the last tick began";
  EXPECT_LT(cut.positions, whole.positions) << "and stopped short of its end";
}

// Cut by the clock in its first pass, the search reports the best race of
// the ticks before. The clock runs out in the progress call after the tick
// that found the first race, wherever the machine's speed puts that tick.
TEST(Search, CutByTheClockKeepsTheBestRaceSoFar) {
  fastest::Options options;
  options.target = 100;
  options.word_length = 6;
  options.seconds = 2;
  std::int32_t best_at_cut = 0;
  options.progress = [&best_at_cut](std::int64_t, std::int32_t best, double left) {
    if (best > 0 && best_at_cut == 0) {
      best_at_cut = best;
      std::this_thread::sleep_for(std::chrono::duration<double>(left + 0.01));
    }
  };
  const fastest::Found found = fastest::FindFastest(options);
  ASSERT_GT(best_at_cut, 0) << "a race within " << options.seconds << " s";
  EXPECT_TRUE(found.timed_out);
  EXPECT_EQ(found.passes, 0) << "the first pass stopped at the cut";
  ASSERT_TRUE(found.finished);
  EXPECT_EQ(found.race_ticks, best_at_cut);
  const fastest::Outcome played = fastest::Play(found.plan, options.target);
  EXPECT_TRUE(played.finished);
  EXPECT_EQ(played.race_ticks, found.race_ticks);
  EXPECT_EQ(played.race_time, found.race_time);
}

// A run the clock cuts names the phase it cut and the time that phase
// needs: for the search, what its positions so far took, scaled to its
// budget. The clock runs out in the search's first progress call, or
// before the bound is through its first ticks.
TEST(Run, CutByTheClockNamesThePhaseAndTheTimeItNeeds) {
  fastest::Request request;
  request.search.target = 1;
  request.search.seconds = 2;
  request.search.budget = 200'000;
  request.search.end_budget = 100'000;
  bool slept = false;
  request.search.progress = [&slept](std::int64_t, std::int32_t, double left) {
    if (!slept) std::this_thread::sleep_for(std::chrono::duration<double>(left + 0.01));
    slept = true;
  };
  const fastest::Result searched = fastest::FastestRace(request);
  ASSERT_TRUE(slept);
  ASSERT_EQ(searched.failure, "");
  EXPECT_EQ(searched.cut, "the passes from the start");
  // It spent its time on a few positions: its budget takes many times that.
  ASSERT_GT(searched.search.positions, 0);
  const double share = static_cast<double>(searched.search.positions) /
                       static_cast<double>(request.search.budget + request.search.end_budget);
  EXPECT_GT(searched.needs, request.search.seconds / share / 2) << searched.search.positions;
  // The program takes an hour at most.
  const int needs = static_cast<int>(std::min(3600.0, std::ceil(searched.needs)));
  const std::string give = "give it --seconds " + std::to_string(needs) + ".\n";
  EXPECT_NE(searched.summary.find(give), std::string::npos) << searched.summary;

  request.search.progress = {};
  request.search.seconds = 1e-3;
  const fastest::Result bounded = fastest::FastestRace(request);
  ASSERT_EQ(bounded.failure, "");
  EXPECT_EQ(bounded.cut, "the lower bound");
  EXPECT_GT(bounded.needs, request.search.seconds);
}

// Race numbers of each race tick as racesim prints them.
struct TickRow {
  std::string speed, rpm, gear, dist, heat, time, clock;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

std::vector<TickRow> Replay(const std::string& script) {
  std::istringstream in(script);
  const Unit1::ParsedScript parsed = Unit1::ParseScript(in, false);
  EXPECT_FALSE(parsed.error.has_value()) << (parsed.error ? parsed.error->message : "");
  std::ostringstream csv;
  EXPECT_EQ(Unit1::RunScript(parsed.actions, "", csv), "");
  std::istringstream rows(csv.str());
  std::string line;
  std::getline(rows, line);
  const std::vector<std::string> header = Fields(line);
  auto at = [&header](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  std::vector<TickRow> ticks;
  while (std::getline(rows, line)) {
    const std::vector<std::string> row = Fields(line);
    if (row[at("Race_On")] != "1") continue;
    ticks.push_back({row[at("Speed")], row[at("Rpm")], row[at("Gear")], row[at("Dist")],
                     row[at("Heat")], row[at("Race_Time")], row[at("Label1")]});
  }
  return ticks;
}

// The relaxation to 400 m, worked out once per process: the fast plans
// below race to 400 m.
const fastest::Relaxed& RaceTo400() {
  static const fastest::Relaxed relaxed = fastest::Relax(400);
  return relaxed;
}

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A random plan that opens the throttle during the countdown now and then
// and makes words of up to six gear clicks, many of them on keys that are
// unavailable at the time.
Plan RandomPlan(std::uint32_t seed, int ticks) {
  std::mt19937 random(seed);
  Plan plan;
  for (int i = 0; i < ticks; ++i) {
    const bool toggle = random() % 5 == 0;
    int length = 0;
    std::uint32_t word = 0;
    if (random() % 3 == 0) {
      length = static_cast<int>(random() % 7);
      word = static_cast<std::uint32_t>(random() % 64 | random() % 64);
    }
    plan.decisions.push_back(Decision::Of(toggle, length, word));
  }
  return plan;
}

class RandomPlans : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomPlans, ScriptsReplayInRacesimToTheSameRaceTickByTick) {
  const Plan plan = RandomPlan(GetParam(), 140);
  const std::vector<Race> trace = fastest::Trace(plan, 2000);
  const std::vector<TickRow> replayed = Replay(fastest::Script(plan, 2000, "a random plan"));
  std::vector<Race> race_ticks;
  for (const Race& race : trace)
    if (race.start.Race_On) race_ticks.push_back(race);
  ASSERT_GE(replayed.size(), race_ticks.size());
  EXPECT_GE(race_ticks.size(), 60u) << "the plan keeps the race going for a while";
  for (std::size_t i = 0; i < race_ticks.size(); ++i) {
    const fastest::RaceParts& game = race_ticks[i].parts();
    SCOPED_TRACE("race tick " + std::to_string(i + 1));
    EXPECT_EQ(replayed[i].speed, Number(game.car.Speed));
    EXPECT_EQ(replayed[i].rpm, Number(game.car.Rpm));
    EXPECT_EQ(replayed[i].gear, Number(game.car.Gear));
    EXPECT_EQ(replayed[i].dist, Number(game.car.Dist));
    EXPECT_EQ(replayed[i].heat, std::to_string(game.car.Heat));
    EXPECT_EQ(replayed[i].time, Number(game.start.Race_Time));
  }
}

// Lane keys only slide the road: the same plan with lane clicks added runs
// to the same race numbers.
TEST_P(RandomPlans, LaneClicksChangeNoRaceNumber) {
  const std::string script = fastest::Script(RandomPlan(GetParam(), 140), 2000, "lanes");
  std::mt19937 random(GetParam());
  std::istringstream lines(script);
  std::string with_lanes;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    if (line[0] != '#' && line.find("end") == std::string::npos && random() % 2 == 0)
      with_lanes += line.substr(0, space) + (random() % 2 ? " key 4\n" : " key 6\n");
    with_lanes += line + '\n';
  }
  const std::vector<TickRow> plain = Replay(script), laned = Replay(with_lanes);
  ASSERT_EQ(plain.size(), laned.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].speed, laned[i].speed) << i;
    EXPECT_EQ(plain[i].rpm, laned[i].rpm) << i;
    EXPECT_EQ(plain[i].dist, laned[i].dist) << i;
    EXPECT_EQ(plain[i].heat, laned[i].heat) << i;
  }
}

// A fast race to 400 m as the search finds it in a few passes.
const Plan& FastPlan() {
  static const Plan plan = [] {
    fastest::Options options;
    options.target = 400;
    options.max_passes = 3;
    options.word_length = 8;
    return fastest::FindFastest(options).plan;
  }();
  return plan;
}

// A word of up to fourteen clicks, the throttle toggled one time in four.
Decision RandomWord(std::mt19937& random) {
  return Decision::Of(random() % 4 == 0, static_cast<int>(random() % 15),
                      static_cast<std::uint32_t>(random()));
}

// The fast race with one decision in `one_in` replaced by a random word, from
// the race on: the countdown's throttle sets the start.
Plan FastPlanChanged(std::mt19937& random, unsigned one_in) {
  Plan plan = FastPlan();
  for (std::size_t i = 40; i < plan.decisions.size(); ++i)
    if (random() % one_in == 0) plan.decisions[i] = RandomWord(random);
  return plan;
}

// However a plan drives, it never covers a distance in fewer race ticks than
// the bound allows for it: the fast race with some of its decisions replaced
// by random words of up to fourteen clicks, which keeps it near the bound.
// No race is faster than the relaxation's top speed on the ticks it worked
// out. One test for all the seeds, which share one relaxation.
TEST(RandomPlansNearTheFastRace, TakeNoFewerTicksThanTheBound) {
  ASSERT_FALSE(FastPlan().decisions.empty());
  const fastest::Relaxed& relaxed = RaceTo400();
  const std::int32_t last = static_cast<std::int32_t>(relaxed.furthest.size()) - 1;
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Plan plan = FastPlanChanged(random, 12);
    for (int i = 0; i < 200; ++i) plan.decisions.push_back({});
    const std::vector<Race> trace = fastest::Trace(plan, 400);
    int checked = 0;
    for (const Race& race : trace) {
      if (!race.start.Race_On || race.car.Dist < 1 || race.race_ticks % 5 != 0) continue;
      EXPECT_LE(relaxed.BoundFor(race.car.Dist), race.race_ticks)
          << race.car.Dist << " m at race tick " << race.race_ticks;
      if (race.race_ticks <= last) {
        EXPECT_LE(race.car.Speed, relaxed.top_speed) << "at race tick " << race.race_ticks;
      }
      ++checked;
    }
    EXPECT_GT(checked, 10) << "the plan moves the car";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlans, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// One change to a car on its way through the fast race.
struct Change {
  const char* name;
  void (*apply)(Race&);
  bool same_future;  // the change leaves the rest of the race alone
};

class Merging : public ::testing::TestWithParam<Change> {};

// The search keeps one of two states it takes for the same future: no two
// states whose futures differ under the same clicks may be taken so. Each
// change that matters shows it does under some clicks somewhere; the one that
// does not lets the states merge.
TEST_P(Merging, StatesMergeOnlyWhenTheirFuturesAgree) {
  const std::vector<Race> trace = fastest::Trace(FastPlan(), 400);
  ASSERT_GT(trace.size(), 110u);
  bool some_differ = false;
  for (std::size_t at : {std::size_t{50}, std::size_t{100}, trace.size() - 3}) {
    const Race& race = trace[at];
    Race changed = race;
    GetParam().apply(changed);
    // The same random clicks on both, tick by tick.
    bool differ = false;
    for (std::uint32_t seed = 1; seed <= 20 && !differ; ++seed) {
      std::mt19937 random(seed);
      Race a = race, b = changed;
      for (int tick = 0; tick < 30 && !differ; ++tick) {
        const Decision decision = Decision::Of(random() % 3 == 0, static_cast<int>(random() % 7),
                                               static_cast<std::uint32_t>(random()));
        fastest::Apply(a, decision);
        fastest::Apply(b, decision);
        a.Tick();
        b.Tick();
        differ = a.car.Speed != b.car.Speed || a.car.Rpm != b.car.Rpm || a.car.Gear != b.car.Gear ||
                 a.car.Heat != b.car.Heat || a.Running() != b.Running();
      }
    }
    some_differ = some_differ || differ;
    const bool same = fastest::SameFuture(race, changed);
    EXPECT_FALSE(same && differ) << "merged, yet apart at tick " << at;
    if (GetParam().same_future) {
      EXPECT_TRUE(same && !differ) << "at tick " << at;
    }
  }
  EXPECT_EQ(some_differ, !GetParam().same_future);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Merging,
    ::testing::Values(
        Change{"Speed", [](Race& race) { race.car.Speed += 1; }, false},
        Change{"Rpm", [](Race& race) { race.car.Rpm += 100; }, false},
        Change{"Gear",
               [](Race& race) { race.car.Gear = race.car.Gear == 0 ? 1 : race.car.Gear - 1; },
               false},
        Change{"Heat", [](Race& race) { race.car.Heat += 240; }, false},
        Change{"Draws", [](Race& race) { race.car.Random_Below(2); }, false},
        Change{"Throttle",
               [](Race& race) {
                 race.car.Throttle =
                     race.car.Throttle == kThrottleOpen ? kThrottleClosed : kThrottleOpen;
               },
               false},
        Change{"DistanceAfterTheStartLine", [](Race& race) { race.car.Dist += 5; }, true}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// The platform's double-click detection as measured under Qt: a left press
// is the second of a double-click when it comes within the interval of the
// press before it and within Qt's double-click distance of it
// (QStyleHints::mouseDoubleClickDistance, 5 px by default), and the press
// before it was not itself a double-click's second. The script's clicks are
// rewritten as the window receives them: a doubled press as a `dblclick`
// (lit, no action) and its release.
struct Platform {
  std::string script;
  int doubled = 0;
};

Platform AsThePlatformSeesIt(const std::string& script, int interval) {
  constexpr int kDistance = 5;
  Platform seen;
  std::istringstream lines(script);
  bool have_last = false, last_doubled = false;
  std::int64_t last_at = 0;
  int last_x = 0, last_y = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::int64_t at = 0;
    std::string verb;
    int x = 0, y = 0;
    if (line.empty() || line[0] == '#' || !(words >> at >> verb) || verb == "end") {
      seen.script += line + '\n';
      continue;
    }
    if (verb == "key") {
      int key = 0;
      words >> key;
      const Unit1::Point centre = Unit1::KeyCentre(key);
      x = centre.x;
      y = centre.y;
    } else {
      EXPECT_EQ(verb, "click") << line;
      words >> x >> y;
    }
    const bool doubled = have_last && !last_doubled && at - last_at <= interval &&
                         std::abs(x - last_x) <= kDistance && std::abs(y - last_y) <= kDistance;
    const std::string point = std::to_string(x) + ' ' + std::to_string(y);
    if (doubled) {
      seen.script += std::to_string(at) + " dblclick " + point + '\n';
      seen.script += std::to_string(at) + " release " + point + '\n';
      ++seen.doubled;
    } else {
      seen.script += std::to_string(at) + " click " + point + '\n';
    }
    have_last = true;
    last_doubled = doubled;
    last_at = at;
    last_x = x;
    last_y = y;
  }
  return seen;
}

class PointerScripts : public ::testing::TestWithParam<int> {};

// The fast race clicks keys twice and more in a row between ticks and on
// ticks in a row. Written for a real pointer, the platform doubles none of
// its clicks: racesim replays what the window would receive to the very same
// race, tick by tick, as the plan itself.
TEST_P(PointerScripts, ThePlatformDoublesNoClickAndTheRaceIsTheSame) {
  const int interval = GetParam();
  const std::string script = fastest::Script(FastPlan(), 400, "for a pointer", interval);
  const Platform seen = AsThePlatformSeesIt(script, interval);
  EXPECT_EQ(seen.doubled, 0);
  const std::vector<TickRow> replayed = Replay(seen.script);
  std::vector<Race> race_ticks;
  for (const Race& race : fastest::Trace(FastPlan(), 400))
    if (race.start.Race_On) race_ticks.push_back(race);
  ASSERT_GE(replayed.size(), race_ticks.size());
  for (std::size_t i = 0; i < race_ticks.size(); ++i) {
    SCOPED_TRACE("race tick " + std::to_string(i + 1));
    EXPECT_EQ(replayed[i].rpm, Number(race_ticks[i].car.Rpm));
    EXPECT_EQ(replayed[i].gear, Number(race_ticks[i].car.Gear));
    EXPECT_EQ(replayed[i].dist, Number(race_ticks[i].car.Dist));
    EXPECT_EQ(replayed[i].time, Number(race_ticks[i].start.Race_Time));
  }
  const std::size_t last = race_ticks.size() - 1;
  EXPECT_EQ(replayed[last].clock, Replay(script)[last].clock);
}

// The model is not blind: the same race clicked at the keys' centres loses
// clicks to double-clicks and is another race.
TEST_P(PointerScripts, ClicksAtTheCentresAloneAreDoubled) {
  const int interval = GetParam();
  const Platform seen =
      AsThePlatformSeesIt(fastest::Script(FastPlan(), 400, "centres", 0), interval);
  EXPECT_GT(seen.doubled, 0);
  const std::vector<TickRow> replayed = Replay(seen.script);
  std::vector<Race> race_ticks;
  for (const Race& race : fastest::Trace(FastPlan(), 400))
    if (race.start.Race_On) race_ticks.push_back(race);
  bool differ = replayed.size() < race_ticks.size();
  for (std::size_t i = 0; !differ && i < race_ticks.size(); ++i)
    differ = replayed[i].dist != Number(race_ticks[i].car.Dist);
  EXPECT_TRUE(differ);
}

// The second point is on the same key whatever else is available, and far
// enough from the centre that the platform never pairs the two.
TEST(PointerPoints, AreOnTheirKeyAndApartFromItsCentre) {
  std::array<bool, Unit1::kKeyCount> all;
  all.fill(true);
  for (fastest::Click key : {fastest::Click::Down, fastest::Click::Throttle, fastest::Click::Up}) {
    const fastest::ClickPoint centre = fastest::KeyPoint(key, false);
    const fastest::ClickPoint second = fastest::KeyPoint(key, true);
    EXPECT_EQ(Unit1::KeyAt(second.x, second.y, all), static_cast<int>(key));
    EXPECT_EQ(Unit1::KeyAt(centre.x, centre.y, all), static_cast<int>(key));
    EXPECT_GT(std::abs(second.x - centre.x) + std::abs(second.y - centre.y), 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Intervals, PointerScripts, ::testing::Values(100, 400, 1000));

TEST(Race, AClickOnAnUnavailableKeyChangesNothing) {
  // Sixth gear after the start line: the start line's last tick made key 3
  // available once more, and its click in sixth turns it off until a gear
  // down.
  Race race = Race::Started();
  race.ToggleThrottle();
  while (!race.start.Race_On) race.Tick();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(race.GearUp());
  for (int i = 0; i < 60; ++i) race.Tick();
  ASSERT_FALSE(race.start.Counting);
  ASSERT_EQ(race.car.Gear, 6);
  EXPECT_TRUE(race.GearUp());
  const Race before = race;
  EXPECT_FALSE(race.GearUp());
  EXPECT_TRUE(race.parts() == before.parts());
  // Neutral: key 1 goes off with the gear down that reaches it.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(race.GearDown());
  const Race in_neutral = race;
  EXPECT_FALSE(race.GearDown());
  EXPECT_TRUE(race.parts() == in_neutral.parts());
}

// The relaxation of the full race, worked out once: the checks that read it
// run as one process, and shorter relaxations are held to its first ticks.
const fastest::Relaxed& FullRace() {
  static const fastest::Relaxed relaxed = fastest::Relax(2000);
  return relaxed;
}

class Targets : public ::testing::TestWithParam<double> {};

// The whole run: no race it finds is faster than its bound or slower than
// the shift rule it knows, its bound is the full race's relaxation stopped
// sooner, and its script replays in racesim to its clock.
TEST_P(Targets, TheBoundIsNeverAboveARaceFound) {
  const double target = GetParam();
  fastest::Request request;
  request.search.target = target;
  request.search.seconds = 3600;
  request.search.max_passes = 3;
  request.search.threads = 2;
  const fastest::Result result = fastest::FastestRace(request);
  ASSERT_EQ(result.failure, "");
  const std::int32_t bound = result.bound;
  ASSERT_GT(bound, 0);
  EXPECT_EQ(bound, FullRace().BoundFor(target)) << "the same relaxation, stopped sooner";
  ASSERT_TRUE(result.baseline.outcome.finished);
  EXPECT_LE(bound, result.baseline.outcome.race_ticks);
  EXPECT_LE(bound, result.race_ticks);
  EXPECT_LE(result.race_ticks, result.baseline.outcome.race_ticks);
  // Races that coast to the finish are counted before they are played.
  const fastest::Outcome played = fastest::Play(result.plan, target);
  EXPECT_TRUE(played.finished);
  EXPECT_EQ(played.race_ticks, result.race_ticks);
  EXPECT_EQ(played.race_time, result.race_time);
  const std::vector<TickRow> replayed = Replay(result.script);
  std::size_t at = 0;
  while (at < replayed.size() && std::stod(replayed[at].dist) < target) ++at;
  ASSERT_LT(at, replayed.size()) << "the script reaches the target";
  EXPECT_EQ(at + 1, static_cast<std::size_t>(result.race_ticks));
  EXPECT_EQ(replayed[at].clock, result.clock);
}

INSTANTIATE_TEST_SUITE_P(Distances, Targets, ::testing::Values(1.0, 10.0, 100.0, 400.0));

// Cut short, the relaxation still bounds: every race needs more ticks than
// it worked out without reaching the target, and the ticks it did work out
// are those of a run that went on. A few ticks show it; the start line is
// still in view of the fastest cars then.
TEST(Relaxation, CutShortGivesASmallerBoundThatStillHolds) {
  int ticks = 0;
  const fastest::Relaxed cut = fastest::Relax(2000, [&ticks] { return ++ticks == 6; });
  EXPECT_EQ(cut.furthest.size(), 8u) << "ticks 0 and 1, then six";
  EXPECT_LT(cut.furthest.back(), 2000);
  EXPECT_EQ(cut.Bound(), 8);
  ASSERT_GT(FullRace().furthest.size(), cut.furthest.size());
  EXPECT_LE(cut.Bound(), FullRace().Bound());
  EXPECT_LE(cut.top_speed, FullRace().top_speed);
  for (std::size_t tick = 0; tick < cut.furthest.size(); ++tick)
    EXPECT_EQ(cut.furthest[tick], FullRace().furthest[tick]) << "tick " << tick;
}

// Sixth gear with the throttle open never passes 8500 rpm without drawing
// for its limit: letting it climb there on the throttle alone made the top
// speed 505.7 km/h. Each rule's own tick is checked on the race to 400 m;
// the recorded races below hold the full race's bound.
TEST(Relaxation, GivesAwayNoClimbInSixthGearPastItsLimit) {
  EXPECT_LT(FullRace().top_speed, 502);
}

// A locked car going to neutral turns at least as fast as its own speed
// says, step by step of 10 km/h. With every car slower than the fastest in
// one step below it, the boost after it took that step's speed with the
// revolutions of the state's slowest car, and the furthest state after tick
// 287 was 1998.4 m down the road.
TEST(Relaxation, TakesLockedCarsToNeutralStepByStep) {
  ASSERT_GT(FullRace().furthest.size(), 287u);
  EXPECT_LT(FullRace().furthest[287], 1997.5);
}

class RecordedRaces : public ::testing::TestWithParam<const char*> {};

// The fastest races on record, replayed as racesim plays them, take no fewer
// race ticks than the bound: the closest check the bound has.
TEST_P(RecordedRaces, TakeNoFewerTicksThanTheBound) {
  std::ifstream file(std::string(DOCS_DIR) + "/" + GetParam());
  ASSERT_TRUE(file) << GetParam();
  const Unit1::ParsedScript parsed = Unit1::ParseScript(file, false);
  ASSERT_FALSE(parsed.error.has_value());
  int race_ticks = 0;
  double fastest = 0;
  bool finished = false;
  std::ostringstream csv;
  ASSERT_EQ(Unit1::RunScript(parsed.actions, "", csv,
                             [&](const Unit1::HeadlessGame& play) {
                               if (play.game().start.Race_On) ++race_ticks;
                               finished = finished || (play.game().start.Race_On &&
                                                       play.game().car.Dist >= 2000);
                               fastest = std::max(fastest, play.game().car.Speed);
                             }),
            "");
  ASSERT_TRUE(finished);
  EXPECT_EQ(FullRace().BoundFor(2000), race_ticks)
      << "no race is faster, and none is faster than the bound";
  EXPECT_LE(fastest, FullRace().top_speed);
}

INSTANTIATE_TEST_SUITE_P(Docs, RecordedRaces,
                         ::testing::Values("fastest_race.script", "fastest_race_pointer.script"));

// A rule of the relaxation that keeps its furthest state down, checked at a
// tick where it acts: the furthest state after `tick` is short of `most`
// metres, and past it with the rule switched off (the comment of each says
// by how much). Each acts by the first boosts, so the relaxation to 400 m,
// which the checks along that race work out anyway, holds them all.
struct Rule {
  const char* name;
  std::int32_t tick;
  double most;
};
void PrintTo(const Rule& rule, std::ostream* os) {
  *os << rule.name;
}

constexpr Rule kRules[] = {
    // While the start line is in view, a car that keeps it in view longer
    // lends its depth of the line to any other in its state: one further down
    // the road that has in fact lost it keeps the engine's two runs per tick.
    // The zones of the first 20 ticks keep them apart: 17.18 m after tick 20,
    // 17.36 m without.
    {"KeepsCarsApartByTheDepthOfTheStartLine", 20, 17.27},
    // One corner per state joins the furthest car with the fastest: 46.82 m
    // after tick 40, 48.37 m with one.
    {"KeepsAFewCornersPerState", 40, 47.3},
    // The countdown leaves few draws, and a car that drew stands so high that
    // its first gear up starts low. Any draws with a perfect start, as before
    // the countdown was worked out, meet the first boost better: 131.31 m
    // after tick 61, 132.42 m so.
    {"KnowsTheCarsTheCountdownLeaves", 61, 131.9},
    // A locked car going to neutral turns at least as fast as its own speed
    // says. Sent there at its state's fastest speed with the revolutions of
    // its slowest, the boost after it went further: 201.17 m after tick 70,
    // 202.19 m so.
    {"SendsLockedCarsToNeutralAtTheirOwnSpeeds", 70, 201.7},
    // Sixth gear with the throttle open never passes 8500 rpm without drawing
    // for its limit: 401.99 m after tick 95, 404.04 m if it climbs there on
    // the throttle alone.
    {"GivesAwayNoClimbInSixthGearPastItsLimit", 95, 403.0},
};

class RelaxationRule : public ::testing::TestWithParam<Rule> {};

TEST_P(RelaxationRule, KeepsTheFurthestStateDownWhereItActs) {
  const fastest::Relaxed& relaxed = RaceTo400();
  const std::size_t tick = static_cast<std::size_t>(GetParam().tick);
  ASSERT_GT(relaxed.furthest.size(), tick);
  EXPECT_LT(relaxed.furthest[tick], GetParam().most) << "after race tick " << tick;
}

INSTANTIATE_TEST_SUITE_P(Rules, RelaxationRule, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return info.param.name; });

// The number of draws of the game's random generator that leave `seed`.
std::size_t DrawsUsed(std::uint32_t seed) {
  static fastest::GeneratorStates states;
  constexpr std::size_t kMost = 1000000;
  return states.DrawsTo(seed, kMost).value_or(kMost);
}

template <class Game>
fastest::Kept KeptOf(const Game& game) {
  fastest::Kept kept;
  kept.gear = static_cast<int>(game.car.Gear);
  kept.rpm = game.car.Rpm;
  kept.speed = game.car.Speed;
  kept.dist = game.car.Dist;
  kept.draws = DrawsUsed(game.car.Random_Seed);
  kept.counting = game.start.Counting;
  kept.start_line = static_cast<int>(game.road.Start_Line.Z1);
  return kept;
}

// Enough race ticks for the first boosts and the climb to top speed: the
// relaxation's cells grow with the ticks, and so does its time. Under the
// sanitizers only through the first boosts.
#ifdef KESTREL_SANITIZED
constexpr std::size_t kRaceTicksChecked = 80;
#else
constexpr std::size_t kRaceTicksChecked = 150;
#endif

// The race ticks of a trace up to the finish, which clears the car.
std::vector<fastest::Kept> RaceOf(const std::vector<Race>& trace) {
  std::vector<fastest::Kept> kept;
  for (const Race& race : trace)
    if (race.start.Race_On && !race.Finished() && kept.size() < kRaceTicksChecked)
      kept.push_back(KeptOf(race.parts()));
  return kept;
}

template <int kSeed>
std::vector<fastest::Kept> RandomRace() {
  return RaceOf(fastest::Trace(RandomPlan(kSeed, 200), 2000));
}

template <int kSeed>
std::vector<fastest::Kept> NearTheFastRace() {
  std::mt19937 random(kSeed);
  Plan plan = FastPlanChanged(random, 6);
  for (int i = 0; i < 300; ++i)
    plan.decisions.push_back(random() % 3 == 0 ? RandomWord(random) : Decision{});
  return RaceOf(fastest::Trace(plan, 2000));
}

// A car that creeps off in first gear, the throttle open for `kOpen` ticks
// and closed for one, so that it still sees the start line when the bound's
// fine speed steps end, far slower than a fast race; then random words.
template <int kOpen>
std::vector<fastest::Kept> CreepingStart() {
  std::mt19937 random(kOpen);
  Plan plan;
  plan.decisions.resize(34);
  plan.decisions.push_back(Decision::Of(true, 1, 1));
  for (int i = 1; i < 60; ++i) {
    const bool toggle = i % (kOpen + 1) == kOpen || i % (kOpen + 1) == 0;
    plan.decisions.push_back(Decision::Of(toggle, 0, 0));
  }
  for (int i = 0; i < 200; ++i)
    plan.decisions.push_back(random() % 3 == 0 ? RandomWord(random) : Decision{});
  const std::vector<fastest::Kept> race = RaceOf(fastest::Trace(plan, 2000));
  EXPECT_TRUE(race.size() > 21 && race[21].counting) << "the start line in view";
  return race;
}

// A car revved through the countdown, the throttle open from the first tick
// and shut after `kOpen`: it stands at the start above 8000 rpm having drawn,
// so that its first gear up starts low; then random words.
template <int kOpen>
std::vector<fastest::Kept> RevvedThroughTheCountdown() {
  std::mt19937 random(kOpen);
  Plan plan;
  plan.decisions.resize(34);
  plan.decisions[0] = Decision::Of(true, 0, 0);
  plan.decisions[kOpen] = Decision::Of(true, 0, 0);
  for (int i = 0; i < 250; ++i)
    plan.decisions.push_back(random() % 3 == 0 ? RandomWord(random) : Decision{});
  const std::vector<fastest::Kept> race = RaceOf(fastest::Trace(plan, 2000));
  EXPECT_TRUE(!race.empty() && race[0].draws > 0 && race[0].rpm > 8000)
      << "drew in the countdown and stands above 8000 rpm";
  return race;
}

// The race ticks of a script as racesim plays it.
std::vector<fastest::Kept> RaceOfScript(const std::string& script) {
  std::istringstream in(script);
  const Unit1::ParsedScript parsed = Unit1::ParseScript(in, false);
  EXPECT_FALSE(parsed.error.has_value());
  std::vector<fastest::Kept> race;
  std::ostringstream csv;
  Unit1::RunScript(parsed.actions, "", csv, [&](const Unit1::HeadlessGame& play) {
    if (play.game().start.Race_On && race.size() < kRaceTicksChecked)
      race.push_back(KeptOf(play.game()));
  });
  return race;
}

std::string RecordedScript() {
  std::ifstream file(std::string(DOCS_DIR) + "/fastest_race.script");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<fastest::Kept> RecordedRace() {
  return RaceOfScript(RecordedScript());
}

// The recorded race up to its first boost, the first race tick in fourth
// above 10000 rpm, then `kDowns` gear downs and no click more: the
// revolutions stay locked high while the draws pull them back tick by tick.
template <int kDowns>
std::vector<fastest::Kept> HeldAfterTheFirstBoost() {
  const std::vector<fastest::Kept> recorded = RecordedRace();
  std::size_t boost = 0;
  while (boost < recorded.size() && !(recorded[boost].gear == 4 && recorded[boost].rpm > 10000))
    ++boost;
  EXPECT_LT(boost + 2, recorded.size()) << "the recorded race boosts";
  // Race tick n (from 1) comes at (33 + n) x 60 ms after key 5.
  const std::int64_t boost_ms = (34 + static_cast<std::int64_t>(boost)) * fastest::kTickMs;
  std::istringstream lines(RecordedScript());
  std::string held;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::int64_t at = 0;
    std::string verb;
    if (line[0] != '#' && words >> at >> verb && verb == "key" && at > boost_ms) continue;
    if (verb == "end")
      for (int i = 0; i < kDowns; ++i)
        held += std::to_string(boost_ms + fastest::kTickMs - fastest::kClickLead) + " key 1\n";
    held += line + '\n';
  }
  const std::vector<fastest::Kept> race = RaceOfScript(held);
  EXPECT_GT(race.size(), boost + 2);
  if (race.size() > boost + 2) {
    EXPECT_EQ(race[boost + 2].gear, 4 - kDowns) << "held after the boost";
    EXPECT_GT(race[boost + 2].rpm, 10000) << "held after the boost";
  }
  return race;
}

// Cars that boost less than they could, locked in fourth at speeds over
// several steps of ten km/h, each just above the start of its step, then go
// to neutral and hold: there each turns at least as fast as its own speed
// says, and no cell may ask it to turn as fast as its state's fastest boost.
std::vector<std::pair<std::string, std::vector<fastest::Kept>>> LockedInNeutral() {
  std::vector<std::pair<std::string, std::vector<fastest::Kept>>> drives;
  const Plan& fast = FastPlan();
  Race race = Race::Started();
  std::size_t boost = 0;
  for (; boost < fast.decisions.size(); ++boost) {
    Race next = race;
    fastest::Apply(next, fast.decisions[boost]);
    next.Tick();
    if (next.car.Gear == 4 && next.car.Rpm > 11000) break;
    race = next;
  }
  EXPECT_LT(boost, fast.decisions.size()) << "the fast race boosts";
  std::vector<std::pair<Race, Decision>> moves;
  std::int64_t made = 0;
  fastest::Moves(race, fastest::WordRules{}, moves, made);
  // Per speed step the boost nearest above the step's start.
  std::map<int, std::pair<double, Decision>> nearest;
  for (auto& [boosted, word] : moves) {
    boosted.Tick();
    const Unit1::RaceCar& c = boosted.car;
    if (c.Gear != 4 || c.Rpm < 11000) continue;
    const int step = static_cast<int>((c.Speed - 1) / 10);
    const double above = c.Speed - 1 - 10 * step;
    if (!nearest.count(step) || above < nearest[step].first) nearest[step] = {above, word};
  }
  EXPECT_GE(nearest.size(), 5u) << "boosts over several speed steps";
  for (const auto& [step, boost_word] : nearest) {
    Plan plan;
    plan.decisions.assign(fast.decisions.begin(), fast.decisions.begin() + boost);
    plan.decisions.push_back(boost_word.second);
    plan.decisions.push_back(Decision::Of(false, 4, 0));
    plan.decisions.resize(plan.decisions.size() + 3);
    std::vector<fastest::Kept> race = RaceOf(fastest::Trace(plan, 2000));
    const std::string name = "LockedInNeutralAfterABoostAt" + std::to_string(10 * step + 1);
    EXPECT_TRUE(!race.empty() && race.back().gear == 0 && race.back().rpm > 11000)
        << name << ": still locked in neutral";
    drives.emplace_back(name, std::move(race));
  }
  return drives;
}

// The bound holds because every car after every race tick lies in a state
// the relaxation keeps: not faster, not turning faster, not further, not
// turning slower than a locked state allows and not further from the start
// line than its least. Random plans, plans near the fast race, the fastest
// race on record, odd starts, and cars locked in neutral; one relaxation
// checks them all.
TEST(EveryCar, LiesInAStateTheBoundKeeps) {
  std::vector<std::pair<std::string, std::vector<fastest::Kept>>> drives = {
      {"Random", RandomRace<1>()},
      {"NearTheFastRace1", NearTheFastRace<1>()},
      {"NearTheFastRace2", NearTheFastRace<2>()},
      {"HeldInGearAfterABoost", HeldAfterTheFirstBoost<0>()},
      {"TwoDownsAfterABoost", HeldAfterTheFirstBoost<2>()},
      {"InNeutralAfterABoost", HeldAfterTheFirstBoost<4>()},
      {"RecordedRace", RecordedRace()},
      {"CreepingStart", CreepingStart<1>()},
      {"FasterCreepingStart", CreepingStart<2>()},
      {"RevvedThroughTheCountdown", RevvedThroughTheCountdown<22>()},
      {"RevvedLongerThroughTheCountdown", RevvedThroughTheCountdown<26>()}};
  for (const auto& [name, race] : drives)
    EXPECT_GT(race.size(), kRaceTicksChecked * 2 / 3) << name << " races long enough";
  for (auto& drive : LockedInNeutral()) drives.push_back(std::move(drive));
  std::vector<std::vector<fastest::Kept>> races;
  for (const auto& [name, race] : drives) races.push_back(race);
  const std::vector<fastest::Outside> outside = fastest::FirstOutside(races);
  ASSERT_EQ(outside.size(), drives.size());
  for (std::size_t i = 0; i < drives.size(); ++i)
    EXPECT_EQ(outside[i].first, 0) << drives[i].first << ": " << outside[i].second;
}

// Kept to the races that could still cover the distance within the bound,
// the relaxation still covers it at the bound: it drops only states no such
// race passes through. Its furthest state's way goes on tick by tick.
const fastest::Sketch& SketchTo400() {
  static const fastest::Sketch sketch =
      fastest::SketchRace(400, RaceTo400().Bound(), RaceTo400().top_speed);
  return sketch;
}

TEST(Sketch, ReachesTheTargetAtTheBoundAndShowsTheWayThere) {
  const double target = 400;
  const fastest::Relaxed& relaxed = RaceTo400();
  const std::int32_t bound = relaxed.Bound();
  const fastest::Sketch& sketch = SketchTo400();
  EXPECT_GE(sketch.furthest, target);
  EXPECT_LE(sketch.furthest, relaxed.furthest.back());
  ASSERT_FALSE(sketch.way.empty());
  EXPECT_EQ(sketch.way.back().tick, bound);
  EXPECT_LT(sketch.way.front().tick, 20) << "from soon after the start line";
  for (std::size_t i = 1; i < sketch.way.size(); ++i) {
    EXPECT_EQ(sketch.way[i].tick, sketch.way[i - 1].tick + 1);
    EXPECT_GE(sketch.way[i].draws, sketch.way[i - 1].draws);
  }
  EXPECT_GT(sketch.way.back().draws, 0u) << "the way boosts";
}

// Along the bound's way from the start of a race the search found, every car
// kept is in the way's state after every tick, and the race it gives is
// faster than the one it started from.
TEST(Follow, KeepsToTheWayAndBeatsTheRaceItStartsFrom) {
  const double target = 400;
  const fastest::Outcome found = fastest::Play(FastPlan(), target);
  ASSERT_TRUE(found.finished);
  const fastest::Relaxed& relaxed = RaceTo400();
  const fastest::Sketch& sketch = SketchTo400();
  const std::optional<Plan> followed =
      fastest::Follow(FastPlan(), sketch.way, target, found.race_ticks, 12, 50);
  ASSERT_TRUE(followed.has_value());
  const std::vector<Race> trace = fastest::Trace(*followed, target);
  ASSERT_TRUE(fastest::Reached(trace.back(), target));
  EXPECT_LT(trace.back().race_ticks, found.race_ticks);
  EXPECT_GE(trace.back().race_ticks, relaxed.Bound());
  std::map<std::int32_t, fastest::Waypoint> way;
  for (const fastest::Waypoint& at : sketch.way) way[at.tick] = at;
  int kept = 0;
  for (const Race& race : trace) {
    const auto at = way.find(race.race_ticks);
    if (!race.start.Race_On || at == way.end() || race.car.Random_Seed == 0) continue;
    const fastest::Waypoint& w = at->second;
    SCOPED_TRACE("race tick " + std::to_string(race.race_ticks));
    EXPECT_EQ(DrawsUsed(race.car.Random_Seed), w.draws);
    EXPECT_EQ(race.car.Gear, w.gear);
    if (w.gear == 0) {
      EXPECT_EQ(race.car.Rpm > 0, w.turning);
    }
    ++kept;
  }
  EXPECT_GT(kept, 20) << "the way is followed from the first boost";
}

TEST(Baseline, TheShiftRuleOpensTheThrottleAndShiftsAtTheGivenRevolutions) {
  const Plan plan = fastest::ShiftAt(6000, 2000, 5000);
  const std::vector<Race> trace = fastest::Trace(plan, 2000);
  Race race = Race::Started();
  for (std::size_t i = 0; i < plan.decisions.size(); ++i) {
    const Decision decision = plan.decisions[i];
    if (decision.length > 0) {
      EXPECT_TRUE(race.start.Race_On);
      EXPECT_TRUE(race.car.Gear == 0 || race.car.Rpm >= 6000) << "tick " << i;
    }
    fastest::Apply(race, decision);
    race.Tick();
  }
  EXPECT_TRUE(race.Finished());
}

}  // namespace
