#include "tools/video/sampler.h"

#include <algorithm>
#include <cstdio>

namespace Unit1 {

VideoSampler::VideoSampler(Screen& screen, video::Writer& writer, std::int64_t end_ms,
                           ProgressLine& progress, std::string name)
    : screen_(screen),
      writer_(writer),
      end_ms_(end_ms),
      progress_(progress),
      name_(std::move(name)) {}

std::string VideoSampler::Look(HeadlessGame& /*play*/, std::int64_t n) {
  screen_.Refresh();
  const Screen::Picture shot = screen_.Shot();
  if (!writer_.AddFrame(shot.pixels, shot.stride_bytes)) return writer_.error();
  ++frames_;
  char text[160];
  std::snprintf(text, sizeof text, "%s: %.1f of %.1f s", name_.c_str(),
                static_cast<double>(Moment(n)) / 1000, static_cast<double>(end_ms_) / 1000);
  progress_.Show(text);
  return "";
}

void VideoSampler::Start(HeadlessGame& play) {
  screen_.Start(play);
  // A script that ends at once has no moment before its end, and still its
  // first picture, taken while the game is there.
  if (end_ms_ <= 0) {
    screen_.Refresh();
    const Screen::Picture shot = screen_.Shot();
    if (writer_.AddFrame(shot.pixels, shot.stride_bytes)) ++frames_;
  }
}

std::string VideoSampler::Finish() {
  progress_.Clear();
  // A frame that failed has left the writer failing with its reason.
  return writer_.Finish() ? "" : writer_.error();
}

}  // namespace Unit1
