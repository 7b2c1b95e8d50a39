#pragma once
// A race against another, distance by distance: split times every 100 m up
// to the finish, as racesim's rows give them, and the delta between two
// races at each. Deltas count race ticks (60 ms of race time each), so every
// comparison is exact to the tick; times are shown as the race clock
// (Label1) showed them, which truncates its running sum: 31:55 for the
// 526 ticks of 31.56 s.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/display.h"
#include "tools/replay/script.h"

namespace Unit1 {

// The race tick by tick: one entry per row racesim prints while the race is
// on, that is once the countdown has run out.
struct CourseTick {
  std::int64_t ms;          // the virtual clock's millisecond of the row
  std::int64_t race_ticks;  // race ticks so far, this one included
  double dist;              // metres
  double speed;             // km/h
  double rpm;
  int heat;
  int gear;
  std::string clock;  // Label1 as the row shows it
};

struct Course {
  std::vector<CourseTick> ticks;
  RacePhase outcome = RacePhase::NotStarted;  // as the script leaves the race
  std::string finish_time;                    // the clock at the finish; empty if none
};

// The course of a game's race, gathered row by row: call After for every
// Timer5 event, as RunScript's after_tick does.
class CourseRecorder {
 public:
  // `reuse`'s buffer of ticks is kept, emptied: a caller of fixed memory
  // records every course into one buffer reserved at its bound.
  explicit CourseRecorder(Course reuse = {});
  void After(const HeadlessGame& play);
  const Course& course() const { return course_; }
  Course Take() { return std::move(course_); }

 private:
  Course course_;
};

// The course of a parsed script's race, as racesim plays it, showing `also`,
// when given, the game after each Timer5 event too, recorded into `reuse`'s
// buffer. Its snapshots are not taken: they change nothing in the race, and
// the course has no folder.
Course CourseOf(const std::vector<ScriptAction>& actions,
                const std::function<void(const HeadlessGame&)>& also = {}, Course reuse = {});

inline constexpr int kSplitMetres = 100;
// Race ticks as hundredths of a second of race time.
inline constexpr std::int64_t kHundredthsPerTick = 6;

// The first tick at which the race had covered `metres`; none if it never did.
const CourseTick* FirstReaching(const Course& course, double metres);

struct SplitRow {
  int metres;  // 100, 200, ... 2000, the finish
  // This race's and the other's first tick at that distance; none where a
  // race never got there.
  const CourseTick* race;
  const CourseTick* other;
  // race - other, in hundredths: above 0 where this race was behind.
  std::optional<std::int64_t> delta;
  // The delta's change since the row before (or the start): above 0 where
  // this race lost time over those 100 m, below where it won some.
  std::optional<std::int64_t> gained;
};
// Every 100 m to the finish. The rows point into both courses, which must
// outlive them.
std::vector<SplitRow> CompareSplits(const Course& race, const Course& other);

// Hundredths as signed seconds: "+0.42", "-1.08", "0.00".
std::string DeltaText(std::int64_t hundredths);

// The delta at a moment of a race to another race at the same distance:
// `race_ticks` of race time so far against the other's first tick at
// `metres`; none where the other never got that far.
std::optional<std::int64_t> DeltaAt(const Course& other, double metres, std::int64_t race_ticks);

// The split table for people (aligned columns, times as the race clock
// showed them, a title line naming both) and for programs (CSV with a header, each race's
// row millisecond, race ticks and clock).
std::string SplitTableText(const std::vector<SplitRow>& rows, const std::string& race_name,
                           const std::string& other_name);
std::string SplitTableCsv(const std::vector<SplitRow>& rows);

}  // namespace Unit1
