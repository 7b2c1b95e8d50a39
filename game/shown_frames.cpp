/*
 * Decides what each display refresh shows of frames and key lights that change faster than it. A
 * new paint overwrites its painter's slot, and Refresh picks among the fresh slots.
 */
#include "game/shown_frames.h"

#include <algorithm>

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

bool ShownKeys::Set(int index, bool lit) {
  if (lit) {
    dark_pending_[index] = false;
    if (!shown_[index]) unshown_[index] = true;
  } else if (shown_[index] && unshown_[index]) {
    // No refresh has come since the key lit, so darkening waits: it shows at the next refresh and
    // darkens at the one after.
    dark_pending_[index] = true;
    return true;
  }
  return shown_[index] = lit;
}

std::array<bool, kKeyCount> ShownKeys::Refresh() {
  std::array<bool, kKeyCount> darken{};
  for (int k = 0; k < kKeyCount; ++k) {
    if (dark_pending_[k] && !unshown_[k]) {
      dark_pending_[k] = false;
      shown_[k] = false;
      darken[k] = true;
    }
    unshown_[k] = false;
  }
  return darken;
}

bool ShownKeys::DarkPending() const {
  return std::find(dark_pending_.begin(), dark_pending_.end(), true) != dark_pending_.end();
}

}  // namespace Unit1
