#pragma once
// A replayed race as a video: the screen that shows the game is refreshed at
// the display's 60 times a second of virtual time and each refresh is a frame.
//
// The refreshes are those of tools/replay/frames.h. Each shows the game
// after every event of its millisecond: the script's clicks, then the
// timers. A file of a script that ends at E ms holds the refreshes before E,
// so it lasts E / 1000 s rounded up to a whole frame; a script that ends at 0
// gives the picture as the program starts.
//
// Every format keeps every refresh, the animated picture (.png) too: a race
// of 20 s takes about 1 MB there, as only what changed is stored, and at a
// lower rate the finish line's flicker would be lost or slowed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/cli/progress_line.h"
#include "tools/replay/frames.h"
#include "tools/replay/script.h"
#include "tools/video/writer.h"

namespace Unit1 {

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
  VideoSampler(Screen& screen, video::Writer& writer, std::int64_t end_ms, ProgressLine& progress,
               std::string name);

  void Start(HeadlessGame& play) override;
  std::int64_t Moment(std::int64_t n) const override { return RefreshMoment(n); }
  std::string Look(HeadlessGame& play, std::int64_t n) override;

  // Ends the file once the script has run; returns an empty string or what
  // went wrong.
  std::string Finish();
  std::int64_t frames() const { return frames_; }

 private:
  Screen& screen_;
  video::Writer& writer_;
  std::int64_t end_ms_;
  ProgressLine& progress_;
  std::string name_;
  std::int64_t frames_ = 0;
};

}  // namespace Unit1
