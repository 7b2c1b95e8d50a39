#pragma once
// What a display refresh shows of the game, for every screen alike: a
// screen tells it each event as it runs and asks it at each refresh, and
// paints only what it answers.
//
// The road frame is the one whose turn it is by the shown-frames rule, among
// those painted since the last refresh. A key lit and let go of between two
// refreshes would never show: it stays lit until a refresh has shown it, and
// darkens at the next.

#include <array>
#include <cstdint>
#include <optional>

#include "game/display.h"
#include "game/shown_frames.h"
#include "race/keys.h"
#include "road/scene.h"

namespace Unit1 {

class DisplayRefresh {
 public:
  // An event of `painter` has left the game showing `display`. A screen
  // tells every event, FormCreate's first, and nothing else.
  void AfterEvent(const Display& display, Painter painter);

  // Whether the next refresh has something to show: a road frame painted
  // since the last one, or a key to darken.
  bool Pending() const;

  struct Shown {
    // The road frame to show now; none when the game painted none since the
    // last refresh.
    std::optional<RoadFrame> frame;
    // The keys that darken now, index 0 for key 1: shown lit at the last
    // refresh and let go of since.
    std::array<bool, kKeyCount> darkened{};
  };
  // A display refresh.
  Shown Refresh();

  // Keys 1 to 6 as the display shows them lit, index 0 for key 1.
  const std::array<bool, kKeyCount>& LitShown() const { return lit_shown_; }

 private:
  ShownFrames frames_;
  std::uint32_t road_paints_seen_ = 0;
  bool frame_pending_ = false;

  std::array<bool, kKeyCount> lit_shown_{};
  std::array<bool, kKeyCount> lit_unshown_{};  // lit since the last refresh
  std::array<bool, kKeyCount> dark_pending_{};
};

}  // namespace Unit1
