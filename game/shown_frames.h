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

}  // namespace Unit1
