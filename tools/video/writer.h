#pragma once
// A video file written frame by frame from 32-bit pixels 0xFFRRGGBB, row by
// row with a stride in bytes: the layout of the road canvas and of
// QImage::Format_RGB32, so a caller hands its frames in as they are. The top
// byte is not kept.
//
// The container and codec follow the file's extension:
//   .mp4   H.264 (libx264), yuv420p, index at the front: plays in browsers and phones;
//   .webm  VP9 (libvpx-vp9), yuv420p;
//   .mkv   FFV1 in 8-bit RGB: lossless, a decoded frame equals the frame given;
//   .png   animated PNG in 8-bit RGB (and an alpha channel, always opaque),
//          looping: lossless as well, and shown by browsers as a moving picture.
//
// 4:2:0 stores colour for each 2 x 2 block, so the H.264 and VP9 pictures have
// even sides. An odd side is padded, never scaled: the last row (or column)
// is written once more, so the handset's 206 x 503 becomes 206 x 504 with
// every pixel of the picture where it was. FFV1 and PNG keep the exact size.
//
// Frames have timestamps 0, 1, 2, ... in units of 1/fps at a constant rate;
// a file of n frames lasts n / fps seconds.
//
// The file appears at its path only when it is whole: frames go to a
// temporary file beside it, renamed over the path once the file is complete
// and closed. A failure, or a writer destroyed before Finish, removes the
// temporary file and leaves whatever was at the path before untouched.
//
// The first Open takes over FFmpeg's log for the whole process: nothing is
// printed, and the last error line FFmpeg logs goes into the writer's message.
// A file-size limit ends the process with SIGXFSZ unless the caller ignores
// that signal; then it is a failed write like a full disk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Unit1::video {

class Writer {
 public:
  Writer();
  ~Writer();  // discards a file not finished
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Each call returns false on failure, with the reason in error(); after a
  // failure the file is gone and every further call fails with the same
  // reason.
  [[nodiscard]] bool Open(const std::string& path, int width, int height, int fps);
  // `pixels` is the top-left pixel of a width x height picture whose rows
  // start `stride_bytes` apart.
  [[nodiscard]] bool AddFrame(const std::uint32_t* pixels, std::ptrdiff_t stride_bytes);
  // Writes the end of the file, closes it and puts it in place.
  [[nodiscard]] bool Finish();

  // One line: "cannot write video PATH: REASON".
  const std::string& error() const { return error_; }
  // The size of the stored picture, padding included, once open.
  int stored_width() const { return stored_width_; }
  int stored_height() const { return stored_height_; }

 private:
  struct Encoder;
  bool Fail(const std::string& reason);

  std::unique_ptr<Encoder> encoder_;
  std::string path_;
  std::string error_;
  int stored_width_ = 0, stored_height_ = 0;
};

// The extensions Open knows, as a reader would list them: ".mp4, .webm, .mkv, .png".
std::string KnownExtensions();

}  // namespace Unit1::video
