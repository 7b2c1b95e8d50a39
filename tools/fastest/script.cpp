/*
 * Drives a fresh car through a plan and writes each click as a timed script line, so that click
 * times and the figures in the comments come from one simulated race. A decision's clicks are
 * pressed and held back in a buffer, then the tick runs, and the comment on its outcome goes out
 * ahead of them. The last press is remembered across ticks, since a quick pair may straddle one.
 */
#include "tools/fastest/script.h"

#include <optional>
#include <sstream>

#include "game/keypad.h"
#include "race/numbers.h"
#include "race/texts.h"
#include "tools/replay/script.h"

namespace Unit1::fastest {
namespace {

std::string GearName(double gear) {
  return gear == 0 ? "neutral" : "gear " + NumberText(gear);
}

// D for down, U for up, T for the throttle, in the order clicked.
std::string WordText(Decision decision) {
  std::string text;
  // The letters stand in key order and the keys count from 1: key 3, up, gives index 2, "U".
  for (int i = 0; i < decision.length; ++i) text += "DTU"[static_cast<int>(decision.At(i)) - 1];
  return text;
}

bool Touches(Decision decision, Click key) {
  for (int i = 0; i < decision.length; ++i)
    if (decision.At(i) == key) return true;
  return false;
}

}  // namespace

ClickPoint KeyPoint(Click key, bool second) {
  const Point centre = KeyCentre(static_cast<int>(key));
  if (!second) return {centre.x, centre.y, true};
  return {centre.x + kSecondPointOffset, centre.y, false};
}

std::string Script(const Plan& plan, double target, const std::string& summary,
                   int double_click_ms) {
  std::ostringstream out;
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
  out << "#\n"
         "# Key 5 starts the countdown; a tick comes every 60 ms from then on. Before\n"
         "# a tick the clicks of keys 2 (throttle, T), 1 (down, D) and 3 (up, U) act\n"
         "# one after another on the Speed of the last tick; the comment before each\n"
         "# group says what the tick then made of the car.\n";
  out << ScriptLine(KeyAction(0, 5)) << '\n';
  Race race = Race::Started();
  std::int32_t tick = 0;
  // The last press: key (none yet), time and whether at the key's second
  // point.
  std::optional<Click> last_key;
  std::int64_t last_at = 0;
  bool last_second = false;
  for (const Decision& decision : plan.decisions) {
    ++tick;
    const Race before = race;
    std::ostringstream clicks;
    for (int i = 0; i < decision.length; ++i) {
      const Click key = decision.At(i);
      const std::int64_t at = race.ClickTime();
      race.Press(key);
      // Points alternate: three quick clicks on key 3 go to the centre, the second point and the
      // centre again, so no two neighbours share a point. Before the first press the empty
      // `last_key` equals no key.
      const bool second =
          double_click_ms > 0 && last_key == key && at - last_at <= double_click_ms && !last_second;
      const ClickPoint point = KeyPoint(key, second);
      clicks << ScriptLine(point.centre ? KeyAction(at, static_cast<int>(key))
                                        : ClickAction(at, point.x, point.y))
             << '\n';
      last_key = key;
      last_at = at;
      last_second = second;
    }
    race.Tick();
    const bool gears = Touches(decision, Click::Down) || Touches(decision, Click::Up);
    // A throttle click alone on the tick that starts the race still counts as countdown; with a
    // gear click the tick gets the full line.
    if (decision.length > 0 && race.start.Race_On && (gears || before.start.Race_On)) {
      out << "# tick " << race.race_ticks << ": " << WordText(decision) << " -> "
          << GearName(Stored(Ext(before.car.Gear))) << " to " << GearName(race.car.Gear) << ", "
          << NumberText(race.car.Rpm) << " rpm, " << NumberText(race.car.Speed) << " km/h, heat "
          << race.car.Heat << ", " << NumberText(race.car.Dist) << " m\n";
    } else if (decision.length > 0) {
      out << "# countdown: throttle " << (race.car.Throttle == kThrottleOpen ? "open" : "closed")
          << '\n';
    }
    out << clicks.str();
    // Decisions left over after the finish or a stopped race are not written.
    if (Reached(race, target) || !race.Running()) break;
  }
  // The end lies two ticks past the last one driven: after tick 100 it is 102 times 60, or 6120
  // ms.
  out << ScriptLine(EndAction(std::int64_t{tick + 2} * kTickMs)) << '\n';
  return out.str();
}

}  // namespace Unit1::fastest
