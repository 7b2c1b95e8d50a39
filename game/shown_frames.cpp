#include "game/shown_frames.h"

namespace Unit1 {

void ShownFrames::Painted(Painter painter, const RoadFrame& frame) {
  Slot& slot = slots_[static_cast<int>(painter)];
  slot.frame = frame;
  slot.fresh = true;
  slot.painted = ++paints_;
}

std::optional<RoadFrame> ShownFrames::Refresh() {
  Slot* turn = nullptr;
  for (Slot& slot : slots_) {
    if (!slot.fresh) continue;
    // Among painters shown equally long ago, the latest paint wins: with one
    // painter at work this is simply the latest frame.
    if (!turn || slot.shown < turn->shown ||
        (slot.shown == turn->shown && slot.painted > turn->painted))
      turn = &slot;
    // Losing slots go stale too; their painters keep the older shown number, which favours them at
    // their next paint.
    slot.fresh = false;
  }
  if (!turn) return std::nullopt;
  turn->shown = refreshes_++;
  return turn->frame;
}

}  // namespace Unit1
