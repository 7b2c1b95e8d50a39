#include "tools/replay/transport.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace Unit1 {

ReplayTransport::ReplayTransport(std::vector<ScriptAction> actions)
    : actions_(std::move(actions)),
      end_(actions_.empty() ? 0 : actions_.back().ms),
      frames_(FrameCount(end_)) {
  // Every copy the way forward keeps, reserved at once: a screen of fixed
  // memory (the page's) holds them without growing a block past its room.
  copies_.reserve(static_cast<std::size_t>((frames_ - 1) / kFramesBetweenCopies + 1));
  // Resting timers change nothing shown: what the window does, and far less work.
  now_.play.rest_idle_timers = true;
  Follow(now_);
  // As the window does on creation: FormCreate's display is shown.
  now_.refresh.AfterEvent(now_.play.display(), Painter::FormCreate);
  // A script that ends at once shows the program as it starts, before any
  // action: its one frame is taken before its millisecond runs.
  if (end_ > 0) {
    now_.frame = -1;
    RunToNextFrame();
  } else {
    if (auto frame = now_.refresh.Refresh().frame) now_.road = *frame;
    ++refreshes_run_;
    copies_.push_back(now_);
  }
}

void ReplayTransport::Follow(State& state) {
  state.play.after_event = [&state](Painter painter) {
    state.refresh.AfterEvent(state.play.display(), painter);
  };
}

void ReplayTransport::RunToNextFrame() {
  const std::int64_t frame = now_.frame + 1;
  const std::int64_t at = RefreshMoment(frame);
  HeadlessGame& play = now_.play;
  // A millisecond's clicks come before its timers, as racesim plays them.
  for (; now_.next_action < actions_.size() && actions_[now_.next_action].ms <= at;
       ++now_.next_action) {
    const ScriptAction& action = actions_[now_.next_action];
    play.AdvanceTo(action.ms);
    if (action.kind == ScriptAction::Kind::Key) play.ClickKey(action.key);
    for (const MouseEvent& event : action.mouse) play.Mouse(event);
  }
  play.RunThrough(at);
  if (auto shown = now_.refresh.Refresh().frame) now_.road = *shown;
  now_.frame = frame;
  ++refreshes_run_;
  if (frame % kFramesBetweenCopies == 0 &&
      copies_.size() == static_cast<std::size_t>(frame / kFramesBetweenCopies)) {
    copies_.push_back(now_);
    // A kept copy runs nothing: it follows nothing until it is taken up.
    copies_.back().play.after_event = nullptr;
  }
}

void ReplayTransport::ShowFrame(std::int64_t frame) {
  assert(frame >= 0 && frame < frames_);
  if (frame == now_.frame) return;
  if (frame < now_.frame || frame - now_.frame > kFramesBetweenCopies) {
    // The nearest copy at or before the frame, unless the present is nearer.
    const std::size_t copy =
        std::min(static_cast<std::size_t>(frame / kFramesBetweenCopies), copies_.size() - 1);
    const std::int64_t copy_frame = static_cast<std::int64_t>(copy) * kFramesBetweenCopies;
    if (frame < now_.frame || copy_frame > now_.frame) {
      now_ = copies_[copy];
      Follow(now_);
    }
  }
  while (now_.frame < frame) RunToNextFrame();
  ++serial_;
}

void ReplayTransport::SeekTo(std::int64_t ms) {
  position_ = std::clamp<std::int64_t>(ms, 0, end_);
  carried_ms_ = 0;
  ShowFrame(std::min(RefreshAt(position_), frames_ - 1));
  if (position_ == end_) playing_ = false;
}

void ReplayTransport::StepFrames(std::int64_t count) {
  const std::int64_t frame = std::clamp<std::int64_t>(now_.frame + count, 0, frames_ - 1);
  Pause();
  SeekTo(RefreshMoment(frame));
}

void ReplayTransport::Play() {
  if (position_ == end_) SeekTo(0);
  playing_ = end_ > 0;
}

void ReplayTransport::Pause() {
  playing_ = false;
  carried_ms_ = 0;
}

void ReplayTransport::SetSpeed(int index) {
  speed_ = std::clamp(index, 0, static_cast<int>(kReplaySpeeds.size()) - 1);
}

bool ReplayTransport::Elapse(double real_ms) {
  if (!playing_ || !(real_ms > 0)) return false;
  const double played = carried_ms_ + real_ms * Speed().num / Speed().den;
  const double whole = std::floor(played);
  const std::int64_t before = now_.frame;
  if (whole >= static_cast<double>(end_ - position_)) {
    SeekTo(end_);
  } else {
    const std::int64_t to = position_ + static_cast<std::int64_t>(whole);
    SeekTo(to);
    carried_ms_ = played - whole;
  }
  return now_.frame != before;
}

}  // namespace Unit1
