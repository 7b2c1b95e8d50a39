/*
 * Latches key lights and road frames between an event and the refresh that shows them. AfterEvent
 * notes what each event changed; Refresh hands the notes over once and clears them.
 */
#include "game/display_refresh.h"

#include <algorithm>

namespace Unit1 {

void DisplayRefresh::AfterEvent(const Display& display, Painter painter) {
  for (int k = 0; k < kKeyCount; ++k) {
    if (display.lit[k]) {
      dark_pending_[k] = false;
      if (!lit_shown_[k]) lit_unshown_[k] = true;
      lit_shown_[k] = true;
    } else if (lit_shown_[k] && lit_unshown_[k]) {
      dark_pending_[k] = true;
    } else {
      lit_shown_[k] = false;
    }
  }
  if (display.road_paints != road_paints_seen_) {
    road_paints_seen_ = display.road_paints;
    frames_.Painted(painter, display.road);
    frame_pending_ = true;
  }
}

bool DisplayRefresh::Pending() const {
  return frame_pending_ ||
         std::find(dark_pending_.begin(), dark_pending_.end(), true) != dark_pending_.end();
}

DisplayRefresh::Shown DisplayRefresh::Refresh() {
  Shown shown;
  for (int k = 0; k < kKeyCount; ++k) {
    // A key not yet shown lit skips this; clearing its mark below lets the next refresh darken it,
    // since dark_pending_ stays set.
    if (dark_pending_[k] && !lit_unshown_[k]) {
      dark_pending_[k] = false;
      lit_shown_[k] = false;
      shown.darkened[k] = true;
    }
    lit_unshown_[k] = false;
  }
  frame_pending_ = false;
  shown.frame = frames_.Refresh();
  return shown;
}

}  // namespace Unit1
