#pragma once
// Which of the road frames the game painted a display refresh shows.
//
// The game paints up to two thousand frames a second; a screen shows some
// sixty. Showing the latest at each refresh would never show the finish
// line: Timer3, its only painter, falls due at the same millisecond as
// Timer4, which paints after it without the line. So the painters take
// turns: each refresh shows the latest frame of the painter, among those
// that painted since the last refresh, whose frame was shown longest ago.
// Every shown frame is one the game painted since the last refresh, and no
// painter that keeps painting is kept off the screen.

#include <array>
#include <cstdint>
#include <optional>

#include "race/keys.h"

#include "game/display.h"
#include "road/scene.h"

namespace Unit1 {

// The event during which a frame was painted.
enum class Painter : std::uint8_t { FormCreate, Mouse, Timer1, Timer2, Timer3, Timer4, Timer5 };
inline constexpr int kPainterCount = static_cast<int>(Painter::Timer5) + 1;

constexpr Painter PainterOf(TimerId timer) {
  return static_cast<Painter>(static_cast<int>(Painter::Timer1) + static_cast<int>(timer));
}

class ShownFrames {
 public:
  // The game painted `frame` while handling an event of `painter`.
  void Painted(Painter painter, const RoadFrame& frame);
  // A display refresh: the frame to show, or nothing when the game has
  // painted none since the last refresh.
  std::optional<RoadFrame> Refresh();

 private:
  struct Slot {
    RoadFrame frame;
    bool fresh = false;        // painted since the last refresh
    std::int64_t painted = 0;  // order of its latest paint
    std::int64_t shown = -1;   // the refresh that last showed it; -1 never
  };
  std::array<Slot, kPainterCount> slots_{};
  std::int64_t paints_ = 0;
  std::int64_t refreshes_ = 0;
};

// Which keys a display shows lit. A key lit and let go of between two
// refreshes would never show: it stays lit until a refresh has shown it, and
// darkens at the next.
class ShownKeys {
 public:
  // The game has key `index` (0 to 5) lit or not now; returns whether the
  // display shows it lit.
  bool Set(int index, bool lit);
  // A display refresh: returns the keys that darken at it, those shown lit
  // at the last refresh and let go of since.
  std::array<bool, kKeyCount> Refresh();
  // Whether a later refresh has a key to darken.
  bool DarkPending() const;
  const std::array<bool, kKeyCount>& Shown() const { return shown_; }

 private:
  std::array<bool, kKeyCount> shown_{};
  std::array<bool, kKeyCount> unshown_{};  // lit since the last refresh
  std::array<bool, kKeyCount> dark_pending_{};
};

}  // namespace Unit1
