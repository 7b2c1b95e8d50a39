// The video writer: what ffprobe and FFmpeg's decoders read back from each
// format, and failures that leave nothing half written behind.

#include "tools/video/writer.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/command_test.h"
#include "tests/tools/video/reading.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

namespace fs = std::filesystem;
using command_test::ReadFile;
using Unit1::video::Writer;
using video_reading::Decode;
using video_reading::Decoded;
using video_reading::Probe;

// The handset window's size.
constexpr int kHandsetWidth = 206;
constexpr int kHandsetHeight = 503;

// A picture in a buffer wider than itself, as a window's image or a canvas
// inside a larger one would be: `stride` pixels per row, the spare ones junk.
struct Picture {
  int width, height, stride;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
  std::ptrdiff_t StrideBytes() const { return stride * static_cast<std::ptrdiff_t>(4); }
};

constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Flat areas of colour (channels swapped would show), one-pixel lines, a small pattern that moves
// with the frame and a patch of noise that changes with it, and a last row and column of their own
// colour so that padding shows.
Picture TestPicture(int frame, int width, int height, bool noise = true) {
  Picture picture{width, height, width + 7, {}};
  picture.pixels.assign(static_cast<std::size_t>(picture.stride) * height, 0x5A3C1E0Fu);
  auto set = [&](int x, int y, std::uint32_t color) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      picture.pixels[static_cast<std::size_t>(y) * picture.stride + x] = color;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      set(x, y,
          y < height / 3       ? Rgb(90, 150, 220)
          : y < 2 * height / 3 ? Rgb(128, 128, 128)
                               : Rgb(0, 128, 0));
  for (int x = 0; x < width; ++x) set(x, height / 3, Rgb(0, 0, 0));
  for (int y = 0; y < height; ++y) set((frame * 3) % width, y, Rgb(255, 255, 0));
  for (int t = 0; t < height; ++t) set(t / 3 + frame, t, Rgb(0, 0, 0));
  const int left = (frame * 4) % (width - 12), top = height / 2;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      set(left + x, top + y, ((x / 3 + y / 3) % 2) ? Rgb(0, 0, 255) : Rgb(255, 255, 0));
  if (noise) {
    std::mt19937 random(static_cast<unsigned>(frame));
    for (int y = 10; y < 26; ++y)
      for (int x = 10; x < 26; ++x) set(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  }
  for (int x = 0; x < width; ++x) set(x, height - 1, Rgb(192, 0, 0));
  for (int y = 0; y < height; ++y) set(width - 1, y, Rgb(192, 0, 192));
  return picture;
}

// Mean difference per channel over the pixels of a decoded frame that lie in
// flat colour, two pixels or more from any edge of the picture given: there
// 4:2:0 loses nothing, so the colour conversion alone shows.
double FlatAreaError(const std::vector<std::uint32_t>& decoded, int decoded_width,
                     const Picture& picture) {
  double sum = 0;
  long count = 0;
  for (int y = 2; y < picture.height - 2; ++y)
    for (int x = 2; x < picture.width - 2; ++x) {
      bool flat = true;
      for (int dy = -2; dy <= 2 && flat; ++dy)
        for (int dx = -2; dx <= 2 && flat; ++dx)
          flat = picture.At(x + dx, y + dy) == picture.At(x, y);
      if (!flat) continue;
      const std::uint32_t a = decoded[static_cast<std::size_t>(y) * decoded_width + x];
      const std::uint32_t b = picture.At(x, y);
      for (int shift = 0; shift < 24; shift += 8)
        sum +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      ++count;
    }
  return sum / (3.0 * count);
}

// Mean difference per channel over a rectangle of a decoded frame and the
// picture given.
double MeanError(const std::vector<std::uint32_t>& decoded, int decoded_width,
                 const Picture& picture, int left, int top, int right, int bottom,
                 int picture_row_offset = 0) {
  double sum = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const std::uint32_t a = decoded[static_cast<std::size_t>(y) * decoded_width + x];
      const std::uint32_t b = picture.At(x, y + picture_row_offset);
      for (int shift = 0; shift < 24; shift += 8)
        sum +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    }
  return sum / (3.0 * (right - left) * (bottom - top));
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// ---- Each format as its readers see it --------------------------------------

struct FormatCase {
  const char* extension;
  int width, height, fps;
  const char* codec;
  const char* pixel_format;
  int stored_width, stored_height;
  bool lossless;
  bool container_duration;  // the container keeps the start and length of the stream
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
  return out << c.extension << " " << c.width << "x" << c.height << "@" << c.fps;
}

class VideoFormat : public VideoTest, public ::testing::WithParamInterface<FormatCase> {};

constexpr int kFrames = 40;

TEST_P(VideoFormat, ReadsBackAsWritten) {
  const FormatCase& c = GetParam();
  const fs::path path = dir_ / (std::string("race") + c.extension);
  std::vector<Picture> pictures;
  {
    Writer writer;
    ASSERT_TRUE(writer.Open(path, c.width, c.height, c.fps)) << writer.error();
    EXPECT_EQ(writer.stored_width(), c.stored_width);
    EXPECT_EQ(writer.stored_height(), c.stored_height);
    for (int i = 0; i < kFrames; ++i) {
      pictures.push_back(TestPicture(i, c.width, c.height));
      ASSERT_TRUE(writer.AddFrame(pictures.back().pixels.data(), pictures.back().StrideBytes()))
          << writer.error();
    }
    ASSERT_TRUE(writer.Finish()) << writer.error();
  }
  EXPECT_EQ(Entries(dir_), std::set<std::string>{path.filename().string()});

  auto probe = Probe(path);
  ASSERT_FALSE(probe.empty()) << "ffprobe cannot read " << path;
  EXPECT_EQ(probe["codec_name"], c.codec);
  EXPECT_EQ(probe["pix_fmt"], c.pixel_format);
  EXPECT_EQ(probe["width"], std::to_string(c.stored_width));
  EXPECT_EQ(probe["height"], std::to_string(c.stored_height));
  EXPECT_EQ(probe["r_frame_rate"], std::to_string(c.fps) + "/1");
  EXPECT_EQ(probe["avg_frame_rate"], std::to_string(c.fps) + "/1");
  EXPECT_EQ(probe["nb_read_frames"], std::to_string(kFrames));
  // Matroska counts time in milliseconds.
  const double seconds = static_cast<double>(kFrames) / c.fps;
  if (c.container_duration) {
    EXPECT_NEAR(std::stod(probe["start_time"]), 0.0, 1e-3);
    EXPECT_NEAR(std::stod(probe["duration"]), seconds, 1.5e-3);
  }
  EXPECT_NEAR(std::stod(probe["packets_start"]), 0.0, 1e-3);
  EXPECT_NEAR(std::stod(probe["packets_end"]), seconds, 1.5e-3);

  const Decoded decoded = Decode(path, c.fps);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.frames.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(decoded.width, c.stored_width);
  ASSERT_EQ(decoded.height, c.stored_height);
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(decoded.frame_numbers[i], i);
    const auto& frame = decoded.frames[i];
    const Picture& picture = pictures[i];
    if (c.lossless) {
      int different = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          different += frame[static_cast<std::size_t>(y) * c.stored_width + x] != picture.At(x, y);
      EXPECT_EQ(different, 0);
      continue;
    }
    // Thin coloured lines lose some colour to 4:2:0 itself (about 2.4 here
    // before any encoding); flat areas only the rounding to video range
    // (about 0.7), while a wrong matrix or range would cost them several.
    EXPECT_LT(MeanError(frame, c.stored_width, picture, 0, 0, c.width, c.height), 4.0);
    EXPECT_LT(FlatAreaError(frame, c.stored_width, picture), 1.5);
    // The padding repeats the last row and column of the picture.
    if (c.stored_height > c.height) {
      EXPECT_LT(
          MeanError(frame, c.stored_width, picture, 0, c.height, c.width, c.stored_height, -1),
          12.0);
    }
    if (c.stored_width > c.width) {
      double sum = 0;
      for (int y = 0; y < c.height; ++y) {
        const std::uint32_t a = frame[static_cast<std::size_t>(y) * c.stored_width + c.width];
        const std::uint32_t b = picture.At(c.width - 1, y);
        for (int shift = 0; shift < 24; shift += 8)
          sum += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                          static_cast<int>((b >> shift) & 0xFF));
      }
      EXPECT_LT(sum / (3.0 * c.height), 12.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VideoFormat,
    ::testing::Values(FormatCase{".mkv", kHandsetWidth, kHandsetHeight, 60, "ffv1", "bgr0", 206,
                                 503, true, true},
                      FormatCase{".mp4", kHandsetWidth, kHandsetHeight, 60, "h264", "yuv420p", 206,
                                 504, false, true},
                      FormatCase{".webm", kHandsetWidth, kHandsetHeight, 60, "vp9", "yuv420p", 206,
                                 504, false, true},
                      FormatCase{".png", kHandsetWidth, kHandsetHeight, 20, "apng", "rgba", 206,
                                 503, true, false},
                      // Odd on both sides, another rate, an extension in capitals.
                      FormatCase{".MP4", 205, 503, 25, "h264", "yuv420p", 206, 504, false, true},
                      FormatCase{".mkv", 205, 77, 30, "ffv1", "bgr0", 205, 77, true, true}));

// The top byte of a pixel is no alpha: a caller that leaves it 0 gets the
// same opaque picture, not a transparent one.
class VideoTopByte : public VideoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VideoTopByte, IsNotKept) {
  const fs::path path = dir_ / (std::string("race") + GetParam());
  std::vector<Picture> pictures;
  {
    Writer writer;
    ASSERT_TRUE(writer.Open(path, 40, 30, 60)) << writer.error();
    for (int i = 0; i < 3; ++i) {
      Picture picture = TestPicture(i, 40, 30);
      pictures.push_back(picture);
      for (std::uint32_t& pixel : picture.pixels) pixel &= 0x00FFFFFFu;
      ASSERT_TRUE(writer.AddFrame(picture.pixels.data(), picture.StrideBytes())) << writer.error();
    }
    ASSERT_TRUE(writer.Finish()) << writer.error();
  }
  const Decoded decoded = Decode(path, 60);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.frames.size(), pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    int different = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        different += decoded.frames[i][y * 40 + x] != pictures[i].At(x, y);
    EXPECT_EQ(different, 0) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Lossless, VideoTopByte, ::testing::Values(".png", ".mkv"),
                         [](const auto& info) { return std::string(info.param + 1); });

// A picture on a page has no play button: the animated PNG plays for ever,
// and says how many frames it has (its acTL chunk: frames, then plays, 0 for
// no end, both big-endian).
TEST_F(VideoTest, TheAnimatedPictureLoops) {
  const fs::path path = dir_ / "race.png";
  Writer writer;
  ASSERT_TRUE(writer.Open(path, 33, 21, 20)) << writer.error();
  for (int i = 0; i < 7; ++i) {
    const Picture picture = TestPicture(i, 33, 21, false);
    ASSERT_TRUE(writer.AddFrame(picture.pixels.data(), picture.StrideBytes())) << writer.error();
  }
  ASSERT_TRUE(writer.Finish()) << writer.error();
  const std::string bytes = ReadFile(path);
  const std::size_t chunk = bytes.find("acTL");
  ASSERT_NE(chunk, std::string::npos);
  ASSERT_LT(bytes.find("acTL"), bytes.find("IDAT")) << "animation control comes first";
  auto big_endian = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
  };
  EXPECT_EQ(big_endian(chunk + 4), 7u);
  EXPECT_EQ(big_endian(chunk + 8), 0u);
}

// ---- Nothing half written ---------------------------------------------------

constexpr char kEarlier[] = "an earlier video";

TEST_F(VideoTest, TheTargetKeepsTheEarlierFileUntilFinish) {
  const fs::path path = dir_ / "race.mp4";
  std::ofstream(path) << kEarlier;
  Writer writer;
  ASSERT_TRUE(writer.Open(path, kHandsetWidth, kHandsetHeight, 60)) << writer.error();
  for (int i = 0; i < 10; ++i) {
    const Picture picture = TestPicture(i, kHandsetWidth, kHandsetHeight);
    ASSERT_TRUE(writer.AddFrame(picture.pixels.data(), picture.StrideBytes())) << writer.error();
  }
  EXPECT_EQ(ReadFile(path), kEarlier);
  EXPECT_EQ(Entries(dir_).size(), 2u) << "the frames go to a file beside the target";
  ASSERT_TRUE(writer.Finish()) << writer.error();
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"race.mp4"});
  EXPECT_EQ(Probe(path)["nb_read_frames"], "10");
}

TEST_F(VideoTest, AWriterDestroyedUnfinishedLeavesNothing) {
  const fs::path path = dir_ / "race.mkv";
  std::ofstream(path) << kEarlier;
  {
    Writer writer;
    ASSERT_TRUE(writer.Open(path, kHandsetWidth, kHandsetHeight, 60)) << writer.error();
    const Picture picture = TestPicture(0, kHandsetWidth, kHandsetHeight);
    ASSERT_TRUE(writer.AddFrame(picture.pixels.data(), picture.StrideBytes())) << writer.error();
  }
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"race.mkv"});
  EXPECT_EQ(ReadFile(path), kEarlier);
}

TEST_F(VideoTest, ARowWiderThanTheStrideIsAnError) {
  Writer writer;
  ASSERT_TRUE(writer.Open(dir_ / "race.mkv", 10, 10, 60)) << writer.error();
  const std::vector<std::uint32_t> pixels(100);
  EXPECT_FALSE(writer.AddFrame(pixels.data(), 36));
  EXPECT_NE(writer.error().find("stride of 36 bytes"), std::string::npos) << writer.error();
  EXPECT_FALSE(writer.Finish());
  EXPECT_TRUE(Entries(dir_).empty());
}

// ---- Failures: one clear message, the call fails, nothing left ----------------

// What a writer did in a child process, where the child may give up root or
// meet a limit on file size without touching the test process.
struct Attempt {
  bool opened = false, all_added = false, finished = false;
  std::string error;
};

// Opens `path`, adds `frames` frames of noise and finishes, stopping at the
// first failure.
Attempt WriteNoise(const fs::path& path, int frames) {
  Attempt attempt;
  Writer writer;
  attempt.opened = writer.Open(path, kHandsetWidth, kHandsetHeight, 60);
  if (attempt.opened) {
    // Noise does not compress; a few new rows a frame keep VP9 quick.
    std::mt19937 random(1);
    std::vector<std::uint32_t> pixels(kHandsetWidth * kHandsetHeight);
    for (auto& pixel : pixels) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
    attempt.all_added = true;
    for (int i = 0; i < frames && attempt.all_added; ++i) {
      for (int j = 0; j < 8 * kHandsetWidth; ++j)
        pixels[(i * 8 * kHandsetWidth + j) % pixels.size()] = 0xFF000000u | (random() & 0xFFFFFFu);
      attempt.all_added = writer.AddFrame(pixels.data(), kHandsetWidth * 4);
    }
    if (attempt.all_added) attempt.finished = writer.Finish();
  }
  attempt.error = writer.error();
  return attempt;
}

// Runs `prepare` and then the write in a forked child and brings back what
// happened.
Attempt InChild(const std::function<bool()>& prepare, const fs::path& path, int frames) {
  int channel[2];
  if (pipe(channel) != 0) return {false, false, false, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Attempt attempt;
    if (prepare())
      attempt = WriteNoise(path, frames);
    else
      attempt.error = "the child could not prepare";
    const std::string message = std::string{attempt.opened ? '1' : '0'} +
                                (attempt.all_added ? '1' : '0') + (attempt.finished ? '1' : '0') +
                                attempt.error;
    (void)!write(channel[1], message.data(), message.size());
    _exit(0);
  }
  close(channel[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (message.size() < 3) return {false, false, false, "the child died"};
  return {message[0] == '1', message[1] == '1', message[2] == '1', message.substr(3)};
}

// As a user without the right to write into `folder`; root gives up root,
// for which no folder is closed.
bool WithoutWriteAccessTo(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  if (geteuid() != 0) return true;
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

struct BadTarget {
  const char* name;
  // Makes the case inside the test's folder and returns the path to write.
  std::function<fs::path(const fs::path& folder)> make;
  std::function<bool(const fs::path& folder)> prepare_child;
  std::vector<const char*> message_holds;
};

std::ostream& operator<<(std::ostream& out, const BadTarget& c) {
  return out << c.name;
}

class VideoBadTarget : public VideoTest, public ::testing::WithParamInterface<BadTarget> {};

TEST_P(VideoBadTarget, FailsAtOpenWithAClearMessageAndLeavesNothing) {
  const BadTarget& c = GetParam();
  const fs::path path = c.make(dir_);
  const std::set<std::string> before = Entries(dir_);
  const std::string earlier = fs::is_regular_file(path) ? ReadFile(path) : "";
  const fs::path folder = fs::exists(path.parent_path()) ? path.parent_path() : dir_;
  const std::set<std::string> folder_before = Entries(folder);

  const Attempt attempt = InChild([&] { return c.prepare_child(folder); }, path, 3);

  EXPECT_FALSE(attempt.opened);
  EXPECT_EQ(attempt.error.rfind("cannot write video " + path.string() + ": ", 0), 0u)
      << attempt.error;
  for (const char* part : c.message_holds)
    EXPECT_NE(attempt.error.find(part), std::string::npos) << attempt.error;
  EXPECT_EQ(attempt.error.find('\n'), std::string::npos) << attempt.error;
  EXPECT_EQ(Entries(dir_), before);
  EXPECT_EQ(Entries(folder), folder_before);
  if (fs::is_regular_file(path)) {
    EXPECT_EQ(ReadFile(path), earlier);
  }
}

const auto kNothingToPrepare = [](const fs::path&) { return true; };

INSTANTIATE_TEST_SUITE_P(
    Targets, VideoBadTarget,
    ::testing::Values(BadTarget{"MissingFolder",
                                [](const fs::path& dir) { return dir / "absent" / "race.mp4"; },
                                kNothingToPrepare,
                                {"absent", "No such file or directory"}},
                      BadTarget{"FolderAsPath",
                                [](const fs::path& dir) {
                                  fs::create_directory(dir / "race.mkv");
                                  return dir / "race.mkv";
                                },
                                kNothingToPrepare,
                                {"is a folder"}},
                      BadTarget{"UnknownExtension",
                                [](const fs::path& dir) {
                                  std::ofstream(dir / "race.avi") << kEarlier;
                                  return dir / "race.avi";
                                },
                                kNothingToPrepare,
                                {"\".avi\"", ".mp4, .webm, .mkv"}},
                      BadTarget{"NoExtension",
                                [](const fs::path& dir) { return dir / "race"; },
                                kNothingToPrepare,
                                {"no extension", ".mp4, .webm, .mkv"}},
                      BadTarget{"Unwritable",
                                [](const fs::path& dir) {
                                  fs::create_directory(dir / "closed");
                                  std::ofstream(dir / "closed" / "race.webm") << kEarlier;
                                  return dir / "closed" / "race.webm";
                                },
                                WithoutWriteAccessTo,
                                {"closed", "Permission denied"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A full disk, as a limit on the size of files: writes past it fail with
// EFBIG instead of the signal.
class VideoFullDisk : public VideoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VideoFullDisk, FailsWithTheSystemsReasonAndLeavesTheEarlierFile) {
  const fs::path path = dir_ / (std::string("race") + GetParam());
  std::ofstream(path) << kEarlier;
  const Attempt attempt = InChild(
      [] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      path, 60);
  EXPECT_TRUE(attempt.opened) << attempt.error;
  EXPECT_FALSE(attempt.finished);
  EXPECT_EQ(attempt.error.rfind("cannot write video " + path.string() + ": ", 0), 0u)
      << attempt.error;
  EXPECT_NE(attempt.error.find("File too large"), std::string::npos) << attempt.error;
  EXPECT_EQ(Entries(dir_), std::set<std::string>{path.filename().string()});
  EXPECT_EQ(ReadFile(path), kEarlier);
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFullDisk, ::testing::Values(".mp4", ".webm", ".mkv", ".png"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
