#pragma once
// What the handset shows, as a plain value inside the game. The rules write
// it; the window shows it after each event and never holds any other state
// of the game. Each field is named after the control it is shown in.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "race/keys.h"
#include "road/scene.h"

namespace Unit1 {

// Top edge of the backdrop Image18 inside the dashboard panel before the car
// has moved; it rises one pixel per 100 m.
inline constexpr int kBackdropTopAtStart = -32;

// The five timers, by their names on the handset window.
enum class TimerId : std::uint8_t {
  Timer1,  // 5 ms: one step of a slide to the left
  Timer2,  // 5 ms: one step of a slide to the right
  Timer3,  // 1 ms: the finish line approaching over the last 100 m
  Timer4,  // 1 ms: the centre line's dots streaming past
  Timer5,  // 60 ms: the race tick
};
inline constexpr int kTimerCount = 5;

// How the race stands, as a screen tells the player and a tool tells a
// finished race from one that stopped.
enum class RacePhase : std::uint8_t {
  NotStarted,  // key 5 not yet clicked
  Counting,    // the countdown, before the race is on
  Racing,      // the race on: the start-line phase and the run to the finish
  Finished,    // 2000 m covered
  Blown,       // the engine blew, also in a tick that then reached the finish
};
// The phase by the name the page and the tests read.
constexpr const char* RacePhaseName(RacePhase phase) {
  switch (phase) {
    case RacePhase::NotStarted:
      return "notStarted";
    case RacePhase::Counting:
      return "counting";
    case RacePhase::Racing:
      return "racing";
    case RacePhase::Finished:
      return "finished";
    case RacePhase::Blown:
      return "blown";
  }
  return "";
}

// A caption, kept in the value itself so that copying a game never
// allocates. The longest the game writes is a 64-bit number with " km/h".
class Text {
 public:
  static constexpr std::size_t kCapacity = 31;

  constexpr Text() = default;
  // Implicit: a text is written wherever a string is.
  constexpr Text(std::string_view text) { *this = text; }
  constexpr Text(const char* text) : Text(std::string_view(text)) {}
  constexpr Text& operator=(std::string_view text) {
    // Cut short, a caption would show a wrong number: the rules write none
    // that long.
    assert(text.size() <= kCapacity);
    size_ = static_cast<std::uint8_t>(std::min(text.size(), kCapacity));
    std::copy_n(text.begin(), size_, chars_.begin());
    return *this;
  }
  constexpr Text& operator=(const char* text) { return *this = std::string_view(text); }

  constexpr std::string_view View() const { return {chars_.data(), size_}; }
  std::string Str() const { return std::string(View()); }
  // Only the characters count: what lies past them is left over.
  constexpr bool operator==(const Text& other) const { return View() == other.View(); }

 private:
  std::array<char, kCapacity> chars_{};
  std::uint8_t size_ = 0;
};

struct Display {
  // Texts of the dashboard panel Panel1, the window and the distance box.
  Text Label1 = "0:0";     // race clock, seconds:hundredths
  Text Label2 = "0";       // revolutions
  Text Label5;             // the engine's message, over the road
  Text Label6 = "0";       // countdown
  Text Label7 = "0 km/h";  // speed
  Text Label8 = "0";       // gear
  Text Edit4 = "0";        // distance box, metres
  bool Label6_Visible = true;

  // Car pictures over the road: straight, turned left, turned right.
  bool Image2_Visible = true;
  bool Image3_Visible = false;
  bool Image4_Visible = false;

  // Keys 1 to 6 shown lit while pressed: Image6, Image7, Image8, Image12,
  // Image14 and Image16 visible.
  std::array<bool, kKeyCount> lit{};
  // Keys 1 to 6 available: their hot areas Image9, Image10, Image11,
  // Image13, Image15 and Image17 enabled.
  KeyAvailability keys;

  // Timer1 to Timer5 switched on. Switching on a stopped timer starts its
  // period from that moment; switching on a running one changes nothing.
  std::array<bool, kTimerCount> timers = {true, true, true, true, true};

  int Image18_Top = kBackdropTopAtStart;  // the backdrop behind the dashboard
  int ProgressBar1_Position = 0;          // heat, as written; the bar limits it

  // The road canvas Image1: the latest frame, and how many frames have been
  // painted, which tells a new paint of the same lines from none.
  RoadFrame road;
  std::uint32_t road_paints = 0;

  // The race's outcome: its phase, and Label1 as the finish left it (empty
  // until the finish). Finished and blown are final.
  RacePhase phase = RacePhase::NotStarted;
  Text finish_time;
  bool RaceOn() const { return phase == RacePhase::Racing; }
  bool RaceOver() const { return phase == RacePhase::Finished || phase == RacePhase::Blown; }

  bool TimerOn(TimerId timer) const { return timers[static_cast<int>(timer)]; }
  void SetTimer(TimerId timer, bool on) { timers[static_cast<int>(timer)] = on; }
  bool operator==(const Display&) const = default;
};

}  // namespace Unit1
