#pragma once
// A replayed race as a video: the screen that shows the game is refreshed at
// the display's 60 times a second of virtual time and each refresh is a frame.
//
// Refresh n is at virtual millisecond round(n * 1000 / 60): 0, 17, 33, 50,
// 67, ... (n * 1000 / 60 is never halfway between two milliseconds). It shows
// the game after every event of that millisecond: the script's clicks, then
// the timers. A file of a script that ends at E ms holds the refreshes before
// E, so it lasts E / 1000 s rounded up to a whole frame; a script that ends
// at 0 gives the first picture alone.
//
// The videos keep every refresh. The animated picture (.png) keeps every
// third, 20 frames a second of 50 ms each: a third of the size, a delay
// every browser shows as it is, and the finish line still flickers, as the
// frames it alternates with fall on alternate refreshes and three is odd.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/progress_line.h"
#include "tools/replay.h"
#include "tools/video.h"

namespace Unit1 {

inline constexpr int kRefreshesPerSecond = 60;

// The virtual millisecond of refresh n.
constexpr std::int64_t RefreshMoment(std::int64_t n) {
  // A second at a time, so that no product overflows.
  return n / kRefreshesPerSecond * 1000 +
         (2 * 1000 * (n % kRefreshesPerSecond) + kRefreshesPerSecond) / (2 * kRefreshesPerSecond);
}

// Refreshes per frame of the file at `path`: 3 for the animated picture, 1
// for the videos.
int RefreshesPerFrame(const std::string& path);

// Frames of a file that keeps every `refreshes_per_frame`-th refresh of a
// script ending at `end_ms`: those before the end, at least one.
std::int64_t FrameCount(std::int64_t end_ms, int refreshes_per_frame);

// Whatever shows the game: the handset window, or a stand-in in tests.
class Screen {
 public:
  struct Picture {
    const std::uint32_t* pixels;  // 0xFFRRGGBB, row by row
    std::ptrdiff_t stride_bytes;
  };

  virtual ~Screen() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Shows the fresh game and follows every event it runs from now on.
  virtual void Start(HeadlessGame& play) = 0;
  // One display refresh.
  virtual void Refresh() = 0;
  // What the screen shows now; valid until the next call of any member.
  virtual Picture Shot() = 0;
};

// Writes a frame of `screen` at every kept refresh to an open writer, and
// says how far it has got on `progress`.
class VideoSampler : public Sampler {
 public:
  VideoSampler(Screen& screen, video::Writer& writer, int refreshes_per_frame, std::int64_t end_ms,
               ProgressLine& progress, std::string name);

  void Start(HeadlessGame& play) override { screen_.Start(play); }
  std::int64_t Moment(std::int64_t n) const override { return RefreshMoment(n); }
  std::string Look(HeadlessGame& play, std::int64_t n) override;

  // Ends the file once the script has run; returns an empty string or what
  // went wrong.
  std::string Finish();
  std::int64_t frames() const { return frames_; }

 private:
  Screen& screen_;
  video::Writer& writer_;
  int refreshes_per_frame_;
  std::int64_t end_ms_;
  ProgressLine& progress_;
  std::string name_;
  std::int64_t frames_ = 0;
};

}  // namespace Unit1
