// The script language written and read back: what a player did, as the
// writer puts it, must parse to the same events and replay to the same rows.

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "game/headless.h"
#include "game/keypad.h"
#include "tools/replay/script.h"

namespace Unit1 {
namespace {

using Kind = MouseEvent::Kind;
constexpr MouseButton kLeft = MouseButton::Left;
constexpr MouseButton kRight = MouseButton::Right;
constexpr MouseButton kMiddle = MouseButton::Middle;

ParsedScript Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseScript(in, true);
}

// --- One action, one line ---

struct LineCase {
  const char* name;
  ScriptAction action;
  const char* line;
};
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

ScriptAction Snap(std::int64_t ms, const char* name) {
  ScriptAction action;
  action.ms = ms;
  action.kind = ScriptAction::Kind::Snap;
  action.name = name;
  return action;
}

class Line : public ::testing::TestWithParam<LineCase> {};

TEST_P(Line, IsWrittenAndReadBackAsTheSameAction) {
  const LineCase& c = GetParam();
  EXPECT_EQ(ScriptLine(c.action), c.line);
  // A script ends with its end, and nothing follows it.
  const bool end = c.action.kind == ScriptAction::Kind::End;
  const ParsedScript parsed = Parse(std::string(c.line) + (end ? "\n" : "\n99999 end\n"));
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_EQ(parsed.actions.size(), end ? 1u : 2u);
  const ScriptAction& read = parsed.actions[0];
  EXPECT_EQ(read.ms, c.action.ms);
  EXPECT_EQ(read.kind, c.action.kind);
  EXPECT_EQ(read.key, c.action.key);
  EXPECT_EQ(read.name, c.action.name);
  ASSERT_EQ(read.mouse.size(), c.action.mouse.size());
  for (std::size_t i = 0; i < read.mouse.size(); ++i) {
    EXPECT_EQ(read.mouse[i].kind, c.action.mouse[i].kind) << i;
    EXPECT_EQ(read.mouse[i].button, c.action.mouse[i].button) << i;
    EXPECT_EQ(read.mouse[i].x, c.action.mouse[i].x) << i;
    EXPECT_EQ(read.mouse[i].y, c.action.mouse[i].y) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Line,
    ::testing::Values(
        LineCase{"Key", KeyAction(0, 5), "0 key 5"},
        LineCase{"Click", ClickAction(2080, 161, 346), "2080 click 161 346"},
        LineCase{"LeftPress", MouseAction(7, {Kind::Press, kLeft, 103, 380}), "7 press 103 380"},
        LineCase{"RightPress", MouseAction(7, {Kind::Press, kRight, 1, 2}), "7 press 1 2 right"},
        LineCase{"MiddleRelease", MouseAction(8, {Kind::Release, kMiddle, -5, 600}),
                 "8 release -5 600 middle"},
        LineCase{"LeftRelease", MouseAction(9, {Kind::Release, kLeft, 0, 0}), "9 release 0 0"},
        LineCase{"LeftDoubleClick", MouseAction(10, {Kind::DoubleClick, kLeft, 161, 346}),
                 "10 dblclick 161 346"},
        LineCase{"Snap", Snap(11, "finish_line"), "11 snap finish_line"},
        LineCase{"End", EndAction(12), "12 end"}),
    [](const auto& info) { return std::string(info.param.name); });

// The double-click rule: only the left button's second press is a
// double-click in a script; another button's is written as its press.
TEST(DoubleClickRule, AnotherButtonsSecondPressIsWrittenAsAPress) {
  EXPECT_EQ(ScriptLine(MouseAction(3, {Kind::DoubleClick, kRight, 161, 346})),
            "3 press 161 346 right");
  EXPECT_EQ(ScriptLine(MouseAction(3, {Kind::DoubleClick, kMiddle, 161, 346})),
            "3 press 161 346 middle");
}

// --- A race played by hand, written and replayed ---

struct RaceCase {
  const char* name;
  std::vector<TimedMouseEvent> events;
  std::int64_t end;
  // The script's lines after its comment.
  std::vector<std::string> lines;
};
void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << c.name;
}

// The rows of the events played as a page plays them: each at its
// millisecond, the clock run through a millisecond once its events are in.
std::string RowsOf(const std::vector<TimedMouseEvent>& events, std::int64_t end) {
  HeadlessGame play;
  std::ostringstream rows;
  rows << CsvHeader() << '\n';
  play.after_timer_event = [&](TimerId timer) {
    if (timer == TimerId::Timer5) rows << CsvRow(play) << '\n';
  };
  for (std::size_t i = 0; i < events.size() && events[i].ms <= end; ++i) {
    play.AdvanceTo(events[i].ms);
    play.Mouse(events[i].event);
    if (i + 1 == events.size() || events[i + 1].ms != events[i].ms) play.RunThrough(events[i].ms);
  }
  play.RunThrough(end);
  return rows.str();
}

std::vector<TimedMouseEvent> Click(std::int64_t ms, int key) {
  const auto events = KeyClick(key);
  return {{ms, events[0]}, {ms, events[1]}};
}

std::vector<TimedMouseEvent> Join(std::initializer_list<std::vector<TimedMouseEvent>> parts) {
  std::vector<TimedMouseEvent> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Key 5, the throttle, then a gear up: the race a double-click case needs.
std::vector<TimedMouseEvent> Started() {
  return Join({Click(100, 5), Click(400, 2)});
}

const Point kUp = KeyCentre(3);

class HandRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(HandRace, ParsesToTheEventsAndReplaysToTheRows) {
  const RaceCase& c = GetParam();
  const std::string script = WriteScript("played by hand", c.events, c.end);
  std::string expected = "# played by hand\n";
  for (const std::string& line : c.lines) expected += line + "\n";
  ASSERT_EQ(script, expected);

  const ParsedScript parsed = Parse(script);
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  std::vector<TimedMouseEvent> read;
  for (const ScriptAction& action : parsed.actions)
    for (const MouseEvent& event : action.mouse) read.push_back({action.ms, event});
  std::size_t kept = 0;
  while (kept < c.events.size() && c.events[kept].ms <= c.end) ++kept;
  ASSERT_EQ(read.size(), kept);
  for (std::size_t i = 0; i < kept; ++i) {
    MouseEvent taken = c.events[i].event;
    if (taken.kind == Kind::DoubleClick && taken.button != kLeft) taken.kind = Kind::Press;
    EXPECT_EQ(read[i].ms, c.events[i].ms) << i;
    EXPECT_EQ(read[i].event.kind, taken.kind) << i;
    EXPECT_EQ(read[i].event.button, taken.button) << i;
    EXPECT_EQ(read[i].event.x, taken.x) << i;
    EXPECT_EQ(read[i].event.y, taken.y) << i;
  }

  std::ostringstream replayed;
  ASSERT_EQ(RunScript(parsed.actions, "", replayed), "");
  EXPECT_EQ(replayed.str(), RowsOf(c.events, c.end));
}

// Started()'s lines, then `more`.
std::vector<std::string> StartedThen(std::vector<std::string> more) {
  std::vector<std::string> lines = {"100 press 105 380", "100 release 105 380", "400 press 104 353",
                                    "400 release 104 353"};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Started(), then a press, a release, the second press and a release of
// `button` on key 3, at the four times.
std::vector<TimedMouseEvent> StartedThenDouble(MouseButton button, std::array<std::int64_t, 4> at) {
  return Join({Started(),
               {{at[0], {Kind::Press, button, kUp.x, kUp.y}},
                {at[1], {Kind::Release, button, kUp.x, kUp.y}},
                {at[2], {Kind::DoubleClick, button, kUp.x, kUp.y}},
                {at[3], {Kind::Release, button, kUp.x, kUp.y}}}});
}

INSTANTIATE_TEST_SUITE_P(
    Races, HandRace,
    ::testing::Values(
        RaceCase{"NothingDone", {}, 600, {"600 end"}},
        RaceCase{"KeyFive",
                 Click(100, 5),
                 2500,
                 {"100 press 105 380", "100 release 105 380", "2500 end"}},
        // Pressed and double-clicked on key 3 in the race: one gear up.
        RaceCase{"LeftDoubleClick", StartedThenDouble(kLeft, {3000, 3000, 3100, 3120}), 4000,
                 StartedThen({"3000 press 161 346", "3000 release 161 346", "3100 dblclick 161 346",
                              "3120 release 161 346", "4000 end"})},
        // The right button's double-click lights key 3, as its press does.
        RaceCase{
            "RightDoubleClick", StartedThenDouble(kRight, {3000, 3010, 3100, 3110}), 4000,
            StartedThen({"3000 press 161 346 right", "3010 release 161 346 right",
                         "3100 press 161 346 right", "3110 release 161 346 right", "4000 end"})},
        // A drag off the handset, and the events after the end left out.
        RaceCase{"DragOffAndPastTheEnd",
                 Join({Started(),
                       {{2500, {Kind::Press, kLeft, kUp.x, kUp.y}},
                        {2550, {Kind::Release, kLeft, -20, 520}},
                        {2560, {Kind::Press, kMiddle, 3, 4}}}}),
                 2550, StartedThen({"2500 press 161 346", "2550 release -20 520", "2550 end"})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Unit1
