// Split times held to racesim's own rows: each split is the first row at
// which its distance is reached, and every delta counts the race ticks
// between two such rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/replay/script.h"
#include "tools/replay/splits.h"

namespace Unit1 {
namespace {

namespace fs = std::filesystem;

// Scripts are run two ways: through RunScript, whose CSV is cut into rows here and searched by
// plain scan, and through CourseOf, whose course feeds the functions under test. The scan gives
// the expected first row at a distance, and the course's ticks, splits and deltas must agree with
// it. Deltas are in hundredths of a second, six to a race tick. The later tests need no race: they
// hold the delta text and both table forms to literal strings, the tables from two courses written
// by hand.
std::vector<ScriptAction> ScriptText(const std::string& text) {
  std::istringstream in(text);
  const ParsedScript parsed = ParseScript(in, true);
  EXPECT_FALSE(parsed.error) << text;
  return parsed.actions;
}

std::vector<ScriptAction> ScriptFile(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return ScriptText(text.str());
}

// A row of racesim's CSV by column name, and the race ticks up to it.
struct Row {
  std::map<std::string, std::string> fields;
  std::int64_t race_ticks;
  const std::string& operator[](const std::string& column) const { return fields.at(column); }
  double Number(const std::string& column) const { return std::stod(fields.at(column)); }
};

// The rows racesim prints for the script while the race is on; its
// snapshots go to a folder of their own.
std::vector<Row> RaceRows(const std::vector<ScriptAction>& actions) {
  const fs::path snaps = fs::path(::testing::TempDir()) / "split_snaps";
  fs::create_directories(snaps);
  std::ostringstream csv;
  EXPECT_EQ(RunScript(actions, snaps.string(), csv), "");
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> columns;
  std::istringstream header(line);
  for (std::string name; std::getline(header, name, ',');) columns.push_back(name);
  std::vector<Row> rows;
  while (std::getline(lines, line)) {
    // Numbered before it is known whether the row belongs to the race. Only kept rows move the
    // count on, so rows before the start, dropped below, leave the first kept one at 1.
    Row row{{}, rows.empty() ? 1 : rows.back().race_ticks + 1};
    // The added comma closes the last field like the others, so an empty one at the end of a line
    // is still read as a field.
    std::istringstream fields(line + ",");
    for (const std::string& name : columns) std::getline(fields, row.fields[name], ',');
    if (row["Race_On"] == "1") rows.push_back(row);
  }
  return rows;
}

// Scans from the start and stops at the first row at or past the distance, so a row exactly on it
// counts. The pointer leads into rows and holds only as long as that vector does; null means the
// race ended short of the distance.
const Row* FirstRowReaching(const std::vector<Row>& rows, double metres) {
  for (const Row& row : rows)
    if (row.Number("Dist") >= metres) return &row;
  return nullptr;
}

const std::string kTraces = RECORDED_TRACES_DIR;
const std::string kDocs = DOCS_DIR;
// Blows in second gear at 236 m.
constexpr const char* kBlownAt236 = "10 key 5\n500 key 2\n2100 key 3\n3400 key 3\n60000 end\n";

struct Race {
  const char* name;
  std::string script;  // a file, or the script itself where it holds a line end
  RacePhase outcome;
  const char* finish_time;
  std::size_t splits;  // how many of the 20 it reaches
};

std::ostream& operator<<(std::ostream& out, const Race& race) {
  return out << race.name;
}

// A line end marks the text as a script, since the paths given here hold none; a one-line script
// without one would be taken for a file name.
std::vector<ScriptAction> ActionsOf(const Race& race) {
  return race.script.find('\n') == std::string::npos ? ScriptFile(race.script)
                                                     : ScriptText(race.script);
}

class SplitsOf : public ::testing::TestWithParam<Race> {};

TEST_P(SplitsOf, AreTheFirstRowsAtEachDistance) {
  const Race& race = GetParam();
  const std::vector<ScriptAction> actions = ActionsOf(race);
  const std::vector<Row> rows = RaceRows(actions);
  const Course course = CourseOf(actions);
  ASSERT_EQ(course.ticks.size(), rows.size()) << "one tick for every row of the race";
  EXPECT_EQ(course.outcome, race.outcome);
  EXPECT_EQ(course.finish_time, race.finish_time);

  std::size_t reached = 0;
  for (int metres = 100; metres <= 2000; metres += 100) {
    SCOPED_TRACE(std::to_string(metres) + " m");
    const CourseTick* tick = FirstReaching(course, metres);
    const Row* row = FirstRowReaching(rows, metres);
    // Both sides must miss the mark or both reach it, which is why testing row alone below is
    // enough before tick is read.
    ASSERT_EQ(tick == nullptr, row == nullptr);
    if (!row) continue;
    ++reached;
    EXPECT_EQ(tick->ms, std::stoll((*row)["ms"]));
    EXPECT_EQ(tick->race_ticks, row->race_ticks);
    EXPECT_EQ(tick->clock, (*row)["Label1"]);
    // A race tick is 0.06 of Race_Time, so 170 ticks make 10.2. The tolerance is for the product
    // and the printed decimal, which need not round to the same double.
    EXPECT_NEAR(tick->race_ticks * 0.06, row->Number("Race_Time"), 1e-9);
    EXPECT_EQ(tick->dist, row->Number("Dist"));
    EXPECT_EQ(tick->speed, row->Number("Speed"));
    EXPECT_EQ(tick->rpm, row->Number("Rpm"));
    EXPECT_EQ(tick->heat, row->Number("Heat"));
    EXPECT_EQ(tick->gear, row->Number("Gear"));
  }
  // Without this count, a course and rows that both stop too early would agree at every mark and
  // pass.
  EXPECT_EQ(reached, race.splits);
}

// A race stopped at 121 m has passed only the 100 m mark, one blown at 236 m the marks at 100 and
// 200. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Races, SplitsOf,
    ::testing::Values(
        Race{"FullRace", kTraces + "/full_race.script", RacePhase::Finished, "31:55", 20},
        Race{"FastestRace", kDocs + "/fastest_race.script", RacePhase::Finished, "17:28", 20},
        Race{"StoppedAt121Metres", kTraces + "/gearbox_play.script", RacePhase::Racing, "", 1},
        Race{"BlownAt236Metres", kBlownAt236, RacePhase::Blown, "", 2},
        Race{"BlownAtTheStart", kTraces + "/blown_engine.script", RacePhase::Blown, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Splits, OfARaceAgainstItselfAreAllLevel) {
  const Course course = CourseOf(ScriptFile(kTraces + "/full_race.script"));
  const std::vector<SplitRow> splits = CompareSplits(course, course);
  ASSERT_EQ(splits.size(), 20u);
  for (std::size_t i = 0; i < splits.size(); ++i) {
    EXPECT_EQ(splits[i].metres, 100 * static_cast<int>(i + 1));
    ASSERT_NE(splits[i].race, nullptr);
    // The same address, not just equal values: a split points into the course it was given, so the
    // course has to outlive the splits.
    EXPECT_EQ(splits[i].race, splits[i].other);
    EXPECT_EQ(splits[i].delta, 0);
    EXPECT_EQ(splits[i].gained, 0);
  }
}

// The deltas of a race to another, from both races' rows.
void ExpectDeltasFromTheRows(const std::vector<SplitRow>& splits, const std::vector<Row>& race,
                             const std::vector<Row>& other) {
  // Starts at 0 because both races leave level: the first split's gain is its whole delta.
  std::optional<std::int64_t> before = 0;
  for (const SplitRow& split : splits) {
    SCOPED_TRACE(std::to_string(split.metres) + " m");
    const Row* mine = FirstRowReaching(race, split.metres);
    const Row* theirs = FirstRowReaching(other, split.metres);
    EXPECT_EQ(split.race == nullptr, mine == nullptr);
    EXPECT_EQ(split.other == nullptr, theirs == nullptr);
    std::optional<std::int64_t> delta;
    // Six hundredths of a second to a tick: 10 ticks more than the other give +60, or 0.60 s
    // behind. A negative delta means the race got there in fewer ticks.
    if (mine && theirs) delta = (mine->race_ticks - theirs->race_ticks) * 6;
    EXPECT_EQ(split.delta, delta);
    // A gain needs a delta at this mark and at the one before; when either is missing there is no
    // gain, not a zero.
    EXPECT_EQ(split.gained, delta && before ? std::optional(*delta - *before) : std::nullopt);
    before = delta;
  }
}

TEST(Splits, OfARaceThatBlowsStopWhereItStopped) {
  const std::vector<ScriptAction> blown = ScriptText(kBlownAt236);
  const std::vector<ScriptAction> fastest = ScriptFile(kDocs + "/fastest_race.script");
  const Course blown_course = CourseOf(blown), fastest_course = CourseOf(fastest);
  const std::vector<Row> blown_rows = RaceRows(blown), fastest_rows = RaceRows(fastest);
  // Both orders are tried, so the race that stops early is once the race and once the other. The
  // tuples hold pointers, which gives both the same type and copies no course or rows.
  for (const auto& [race, other, race_rows, other_rows] :
       {std::tuple(&blown_course, &fastest_course, &blown_rows, &fastest_rows),
        std::tuple(&fastest_course, &blown_course, &fastest_rows, &blown_rows)}) {
    const std::vector<SplitRow> splits = CompareSplits(*race, *other);
    ASSERT_EQ(splits.size(), 20u);
    ExpectDeltasFromTheRows(splits, *race_rows, *other_rows);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(splits[i].delta) << i;
    for (std::size_t i = 2; i < 20; ++i) EXPECT_FALSE(splits[i].delta) << i;
  }
}

TEST(Splits, OfAHandPlayedRaceAgainstTheFastest) {
  const std::vector<ScriptAction> race = ScriptFile(kTraces + "/full_race.script");
  const std::vector<ScriptAction> fastest = ScriptFile(kDocs + "/fastest_race.script");
  const Course race_course = CourseOf(race), fastest_course = CourseOf(fastest);
  const std::vector<SplitRow> splits = CompareSplits(race_course, fastest_course);
  ExpectDeltasFromTheRows(splits, RaceRows(race), RaceRows(fastest));
  ASSERT_EQ(splits.size(), 20u);
  EXPECT_EQ(splits.back().race->clock, "31:55");
  EXPECT_EQ(splits.back().other->clock, "17:28");
  // 1428 is 238 ticks of six hundredths. The two clocks read 14.27 apart, so the delta has to come
  // from the ticks and not from the clock texts.
  EXPECT_EQ(splits.back().delta, 1428);
}

TEST(Splits, LiveDeltaIsTheTicksToTheOthersFirstRowThere) {
  const std::vector<ScriptAction> fastest = ScriptFile(kDocs + "/fastest_race.script");
  const Course fastest_course = CourseOf(fastest);
  const Course blown_course = CourseOf(ScriptText(kBlownAt236));
  const std::vector<Row> fastest_rows = RaceRows(fastest);
  const std::vector<Row> blown_rows = RaceRows(ScriptText(kBlownAt236));
  const double blown_end = blown_rows.back().Number("Dist");
  for (const Row& row : RaceRows(ScriptFile(kTraces + "/full_race.script"))) {
    const double dist = row.Number("Dist");
    SCOPED_TRACE(row["ms"] + " ms, " + row["Dist"] + " m");
    const Row* there = FirstRowReaching(fastest_rows, dist);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(DeltaAt(fastest_course, dist, row.race_ticks),
              (row.race_ticks - there->race_ticks) * 6);
    const Row* blown_there = FirstRowReaching(blown_rows, dist);
    const std::optional<std::int64_t> to_blown = DeltaAt(blown_course, dist, row.race_ticks);
    // The blown race's last row still counts as reached when the distance equals its own; beyond
    // it there is no delta.
    ASSERT_EQ(to_blown.has_value(), dist <= blown_end);
    if (to_blown) {
      // Here dist is at most blown_end, so the blown race's last row reaches it and blown_there is
      // not null.
      EXPECT_EQ(*to_blown, (row.race_ticks - blown_there->race_ticks) * 6);
    }
  }
}

TEST(Splits, OfAScriptThatSnapsNeedNoFolder) {
  // Snapshots with nowhere to go: the course is the whole race all the same,
  // and no picture is left behind.
  const Course course =
      CourseOf(ScriptText("10 key 5\n500 key 2\n2100 key 3\n2400 snap split_probe\n6000 end\n"));
  ASSERT_FALSE(course.ticks.empty());
  // A tick on the end's own millisecond still belongs to the course.
  EXPECT_EQ(course.ticks.back().ms, 6000);
  EXPECT_FALSE(fs::exists("/split_probe.png"));
}

struct DeltaCase {
  std::int64_t hundredths;
  const char* text;
};

void PrintTo(const DeltaCase& c, std::ostream* out) {
  *out << c.hundredths;
}

class DeltaTextOf : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaTextOf, IsSignedSecondsAndHundredths) {
  EXPECT_EQ(DeltaText(GetParam().hundredths), GetParam().text);
}

// Zero carries no sign. At -6 the whole seconds are 0, so the minus cannot come from them, and
// 123456 shows that seconds are not carried into minutes.
INSTANTIATE_TEST_SUITE_P(Cases, DeltaTextOf,
                         ::testing::Values(DeltaCase{0, "0.00"}, DeltaCase{6, "+0.06"},
                                           DeltaCase{-6, "-0.06"}, DeltaCase{42, "+0.42"},
                                           DeltaCase{-108, "-1.08"}, DeltaCase{100, "+1.00"},
                                           DeltaCase{-1000, "-10.00"}, DeltaCase{1428, "+14.28"},
                                           DeltaCase{123456, "+1234.56"}));

// Two short courses by hand: the race reaches 100 and 200 m, the other 300
// m too, far sooner.
Course Slow() {
  return {{{12000, 170, 100.5, 0, 0, 0, 1, "10:19"}, {12120, 172, 250, 0, 0, 0, 1, "10:31"}},
          RacePhase::Blown,
          ""};
}
// 99.9 m falls just short, so the 100 m split is the second tick and not the first. The 200 and
// 300 m splits are the ticks at 230 and 320 m.
Course Quick() {
  return {{{2100, 1, 99.9, 0, 0, 0, 1, "0:5"},
           {2160, 2, 150, 0, 0, 0, 1, "0:11"},
           {2220, 3, 230, 0, 0, 0, 1, "0:17"},
           {2280, 4, 320, 0, 0, 0, 1, "0:23"}},
          RacePhase::Racing,
          ""};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct TableCase {
  const char* name;
  bool slow_first;
  std::vector<std::string> text;  // the first five lines
  std::vector<std::string> csv;   // the first five lines
};

std::ostream& operator<<(std::ostream& out, const TableCase& c) {
  return out << c.name;
}

class SplitTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(SplitTable, ForPeopleAndForPrograms) {
  const TableCase& c = GetParam();
  const Course slow = Slow(), quick = Quick();
  const std::vector<SplitRow> rows =
      c.slow_first ? CompareSplits(slow, quick) : CompareSplits(quick, slow);
  const std::vector<std::string> text = Lines(SplitTableText(rows, "mine", "theirs"));
  // A title, a heading and 20 marks. The assertion also makes begin() + 5 valid below.
  ASSERT_EQ(text.size(), 22u);
  EXPECT_EQ(std::vector(text.begin(), text.begin() + 5), c.text);
  EXPECT_EQ(text.back(), "    2000         -         -         -         -");
  const std::vector<std::string> csv = Lines(SplitTableCsv(rows));
  ASSERT_EQ(csv.size(), 21u);
  EXPECT_EQ(std::vector(csv.begin(), csv.begin() + 5), c.csv);
  // Nine fields, of which only the mark is filled: missing values are empty here where the text
  // table shows a dash.
  EXPECT_EQ(csv.back(), "2000,,,,,,,,");
}

// At 100 m Slow has 170 ticks and Quick 2: 168 * 6 = 1008, or +10.08. At 200 m it is 172 against
// 3, 1014 or +10.14, a further +0.06. At 300 m only Quick has a tick, so delta and gain are
// missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(
        TableCase{
            "Behind",
            true,
            {"splits of mine against theirs", "  metres      race     other     delta    gained",
             "     100     10:19      0:11    +10.08    +10.08",
             "     200     10:31      0:17    +10.14     +0.06",
             "     300         -      0:23         -         -"},
            {"metres,race_ms,race_ticks,race_clock,other_ms,other_ticks,other_clock,delta,"
             "gained",
             "100,12000,170,10:19,2160,2,0:11,+10.08,+10.08",
             "200,12120,172,10:31,2220,3,0:17,+10.14,+0.06", "300,,,,2280,4,0:23,,",
             "400,,,,,,,,"}},
        TableCase{
            "Ahead",
            false,
            {"splits of mine against theirs", "  metres      race     other     delta    gained",
             "     100      0:11     10:19    -10.08    -10.08",
             "     200      0:17     10:31    -10.14     -0.06",
             "     300      0:23         -         -         -"},
            {"metres,race_ms,race_ticks,race_clock,other_ms,other_ticks,other_clock,delta,"
             "gained",
             "100,2160,2,0:11,12000,170,10:19,-10.08,-10.08",
             "200,2220,3,0:17,12120,172,10:31,-10.14,-0.06", "300,2280,4,0:23,,,,,",
             "400,,,,,,,,"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Unit1
