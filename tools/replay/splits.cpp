/*
 * Turns a replayed script into a tick-by-tick course and measures one course against another at
 * equal distances. CourseOf feeds the game after each Timer5 event to a recorder, which appends
 * ticks while the race is on. The comparisons then find the tick at which each course first covers
 * a distance by binary search, and subtract race ticks as integers, so no rounding enters a delta.
 * Text and CSV are made only from the finished rows, which still point into the courses' ticks.
 */
#include "tools/replay/splits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "race/race_car.h"

namespace Unit1 {

CourseRecorder::CourseRecorder(Course reuse) : course_(std::move(reuse)) {
  // The moved-in course may hold an earlier race, so its ticks, outcome and finish time are all
  // reset; clear() leaves the vector's capacity for the new ticks.
  course_.ticks.clear();
  course_.outcome = RacePhase::NotStarted;
  course_.finish_time.clear();
}

void CourseRecorder::After(const HeadlessGame& play) {
  const Game& game = play.game();
  course_.outcome = game.display.phase;
  course_.finish_time = game.display.finish_time.Str();
  // Outcome and finish time are taken before this return, so they stay current on events outside
  // the race, which add no tick.
  if (!game.start.Race_On) return;
  const RaceCar& car = game.car;
  // Counts on from the last stored tick, so the first is 1 and entry i holds race tick i + 1.
  const std::int64_t ticks = course_.ticks.empty() ? 1 : course_.ticks.back().race_ticks + 1;
  course_.ticks.push_back({play.Now(), ticks, car.Dist, car.Speed, car.Rpm, car.Heat,
                           static_cast<int>(car.Gear), game.display.Label1.Str()});
}

Course CourseOf(const std::vector<ScriptAction>& actions,
                const std::function<void(const HeadlessGame&)>& also, Course reuse) {
  CourseRecorder recorder(std::move(reuse));
  WatchScript(actions, [&](const HeadlessGame& play) {
    recorder.After(play);
    if (also) also(play);
  });
  return recorder.Take();
}

const CourseTick* FirstReaching(const Course& course, double metres) {
  // Distance never goes back, so the ticks are in its order too.
  const auto at = std::partition_point(course.ticks.begin(), course.ticks.end(),
                                       [&](const CourseTick& tick) { return tick.dist < metres; });
  return at == course.ticks.end() ? nullptr : &*at;
}

std::vector<SplitRow> CompareSplits(const Course& race, const Course& other) {
  std::vector<SplitRow> rows;
  // Starting from 0 makes the first row's gain equal its delta.
  std::optional<std::int64_t> delta_before = 0;
  for (int metres = kSplitMetres; metres <= static_cast<int>(kRaceMetres); metres += kSplitMetres) {
    SplitRow row{metres, FirstReaching(race, metres), FirstReaching(other, metres), {}, {}};
    // Reaching a mark at tick 526 against 530 gives -4 * 6 = -24, shown as "-0.24".
    if (row.race && row.other)
      row.delta = (row.race->race_ticks - row.other->race_ticks) * kHundredthsPerTick;
    if (row.delta && delta_before) row.gained = *row.delta - *delta_before;
    // An empty delta is carried too, so a gain needs both races at this mark and the one before.
    delta_before = row.delta;
    rows.push_back(row);
  }
  return rows;
}

std::string DeltaText(std::int64_t hundredths) {
  // The sign is written separately because integer division would lose it: -5 / 100 is 0, yet the
  // text must be "-0.05".
  const std::int64_t size = std::llabs(hundredths);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld",
                hundredths > 0   ? "+"
                : hundredths < 0 ? "-"
                                 : "",
                static_cast<long long>(size / 100), static_cast<long long>(size % 100));
  return text;
}

std::optional<std::int64_t> DeltaAt(const Course& other, double metres, std::int64_t race_ticks) {
  const CourseTick* there = FirstReaching(other, metres);
  if (!there) return std::nullopt;
  return (race_ticks - there->race_ticks) * kHundredthsPerTick;
}

namespace {

// As the race clock showed it, which a player knows from the race.
std::string Time(const CourseTick* tick) {
  return tick ? tick->clock : "-";
}

std::string Delta(const std::optional<std::int64_t>& hundredths) {
  return hundredths ? DeltaText(*hundredths) : "-";
}

}  // namespace

std::string SplitTableText(const std::vector<SplitRow>& rows, const std::string& race_name,
                           const std::string& other_name) {
  std::string out = "splits of " + race_name + " against " + other_name + "\n";
  char line[128];
  std::snprintf(line, sizeof line, "%8s  %8s  %8s  %8s  %8s\n", "metres", "race", "other", "delta",
                "gained");
  out += line;
  for (const SplitRow& row : rows) {
    std::snprintf(line, sizeof line, "%8d  %8s  %8s  %8s  %8s\n", row.metres,
                  Time(row.race).c_str(), Time(row.other).c_str(), Delta(row.delta).c_str(),
                  Delta(row.gained).c_str());
    out += line;
  }
  return out;
}

std::string SplitTableCsv(const std::vector<SplitRow>& rows) {
  std::string out =
      "metres,race_ms,race_ticks,race_clock,other_ms,other_ticks,other_clock,delta,gained\n";
  const auto tick_fields = [](const CourseTick* tick) {
    // A race that never got there still fills its three columns, left blank, so later fields stay
    // under their headers.
    return tick ? std::to_string(tick->ms) + "," + std::to_string(tick->race_ticks) + "," +
                      tick->clock
                : std::string(",,");
  };
  for (const SplitRow& row : rows)
    out += std::to_string(row.metres) + "," + tick_fields(row.race) + "," + tick_fields(row.other) +
           "," + (row.delta ? DeltaText(*row.delta) : "") + "," +
           (row.gained ? DeltaText(*row.gained) : "") + "\n";
  return out;
}

}  // namespace Unit1
