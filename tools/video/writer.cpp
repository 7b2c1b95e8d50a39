#include "tools/video/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace Unit1::video {
namespace {

namespace fs = std::filesystem;

struct Format {
  const char* extension;
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
};

// The pictures are small, mostly flat colour with one-pixel lines, and a
// race lasts tens of seconds; the settings favour sharp edges and a small
// file, and leave speed to spare for a single core.
//
// H.264: crf 20 keeps the thin lines free of ringing, at about 50 kbit/s for
// a race; the animation tune spends bits on flat areas and edges
// rather than film grain; the veryfast preset encodes far faster than real
// time with little loss at this size. A keyframe every 2 s lets a browser
// seek to any moment quickly without costing much.
//
// VP9: constant quality (crf 32, no bitrate cap) gives about the look of the
// H.264 file in a smaller one. Speed 4 of the "good" deadline, the fast end
// of the settings meant for files, runs at a few times real time on one core;
// the "realtime" deadline would be five times faster, but without look-ahead
// its flat areas lose colour as a race goes on, in larger files. Same
// keyframe interval.
//
// FFV1: lossless in 8-bit RGB, every frame a keyframe so any frame decodes on
// its own, and a checksum per slice so damage is found rather than decoded.
//
// Animated PNG: lossless, 8-bit RGB with an alpha channel that the picture
// itself keeps opaque: the encoder stores each frame as the rectangle that
// changed, its unchanged pixels transparent over the frame before, which for
// the handset leaves little but the road and a few texts (a race of 20 s at
// 60 frames a second takes about 1 MB; without alpha, every changed
// rectangle is stored whole, five times as much). It plays in every browser
// as an image, looping, so a page can show a race without a video player.
constexpr std::array<Format, 4> kFormats = {{
    {".mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P},
    {".webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P},
    {".mkv", "matroska", "ffv1", AV_PIX_FMT_0RGB32},
    {".png", "apng", "apng", AV_PIX_FMT_RGBA},
}};

bool NeedsEvenSides(AVPixelFormat pixels) {
  return pixels == AV_PIX_FMT_YUV420P;
}

// FFmpeg's own account of a failure often says more than its error code
// ("width not divisible by 2"), but by default it goes to standard error
// together with chatter meant for a terminal. The library keeps quiet and
// the last error line of this thread goes into the writer's message.
thread_local std::string last_ffmpeg_error;

void KeepErrorLines(void* context, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int print_prefix = 0;
  av_log_format_line2(context, level, format, args, line, sizeof line, &print_prefix);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (!text.empty()) last_ffmpeg_error = text;
}

void QuietFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(KeepErrorLines); });
}

std::string FfmpegReason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  std::string reason = text;
  if (!last_ffmpeg_error.empty() && last_ffmpeg_error != reason)
    reason += " (" + last_ffmpeg_error + ")";
  return reason;
}

std::string SystemReason(int code) {
  return std::strerror(code);
}

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Creates a new, empty file beside `target` whose name no one else uses.
// Returns its path, or an empty path with `error` set to errno.
fs::path CreateTemporaryBeside(const fs::path& target, int& error) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                  static_cast<unsigned long long>(random()));
    const fs::path candidate = folder / ("." + target.filename().string() + suffix);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  return {};
}

// The format the file's extension names; none, with `problem` saying why,
// for one not known.
const Format* FormatOf(const std::string& path, std::string& problem) {
  const std::string extension = Lowercase(fs::path(path).extension().string());
  for (const Format& format : kFormats)
    if (extension == format.extension) return &format;
  problem = (extension.empty() ? std::string("no extension")
                               : "unknown extension \"" + extension + "\"") +
            "; the extensions known are " + KnownExtensions();
  return nullptr;
}

}  // namespace

std::string KnownExtensions() {
  std::string list;
  for (const Format& format : kFormats) {
    if (!list.empty()) list += ", ";
    list += format.extension;
  }
  return list;
}

struct Writer::Encoder {
  const Format* format = nullptr;
  int width = 0, height = 0;                // the picture given
  int stored_width = 0, stored_height = 0;  // the picture written
  fs::path temporary;
  AVFormatContext* output = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* convert = nullptr;
  std::vector<std::uint32_t> padded;  // the picture with its extra row or column
  std::int64_t next_pts = 0;

  Encoder(const Format& chosen, int picture_width, int picture_height)
      : format(&chosen), width(picture_width), height(picture_height) {
    const bool even = NeedsEvenSides(format->pixels);
    stored_width = even ? (width + 1) / 2 * 2 : width;
    stored_height = even ? (height + 1) / 2 * 2 : height;
  }

  ~Encoder() {
    sws_freeContext(convert);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (output) {
      if (output->pb) avio_closep(&output->pb);
      avformat_free_context(output);
    }
    if (!temporary.empty()) ::unlink(temporary.c_str());
  }

  // Each step of opening returns "" or what went wrong, in the order Open
  // takes them.

  // The temporary file beside `path`, empty until the container's header.
  std::string CreateFile(const std::string& path) {
    int error = 0;
    temporary = CreateTemporaryBeside(path, error);
    if (!temporary.empty()) return "";
    return "cannot create a file in " +
           (fs::path(path).has_parent_path() ? fs::path(path).parent_path().string()
                                             : std::string(".")) +
           ": " + SystemReason(error);
  }

  // "file:" keeps a colon in the path from being read as a protocol.
  std::string Url() const { return "file:" + temporary.string(); }

  // The format's container, to be written to the temporary file.
  std::string SetUpContainer() {
    const int result =
        avformat_alloc_output_context2(&output, nullptr, format->muxer, Url().c_str());
    if (result < 0) return "cannot set up the container: " + FfmpegReason(result);
    return "";
  }

  // The encoder, with the format's settings, and the stream it feeds.
  std::string SetUpEncoder(const AVCodec& found, int fps) {
    codec = avcodec_alloc_context3(&found);
    stream = avformat_new_stream(output, nullptr);
    packet = av_packet_alloc();
    if (!codec || !stream || !packet) return SystemReason(ENOMEM);

    AVCodecContext& c = *codec;
    c.width = stored_width;
    c.height = stored_height;
    c.pix_fmt = format->pixels;
    c.time_base = AVRational{1, fps};
    c.framerate = AVRational{fps, 1};
    c.sample_aspect_ratio = AVRational{1, 1};
    // One thread: the caller runs on one core, and the output stays the same
    // from run to run.
    c.thread_count = 1;
    AVDictionary* options = nullptr;
    if (format->pixels == AV_PIX_FMT_YUV420P) {
      // Conversion and tags agree on BT.709 with video range, which browsers
      // assume for untagged files as well.
      c.colorspace = AVCOL_SPC_BT709;
      c.color_primaries = AVCOL_PRI_BT709;
      c.color_trc = AVCOL_TRC_BT709;
      c.color_range = AVCOL_RANGE_MPEG;
      c.gop_size = 2 * fps;
    }
    if (std::strcmp(format->encoder, "libx264") == 0) {
      av_dict_set(&options, "preset", "veryfast", 0);
      av_dict_set(&options, "tune", "animation", 0);
      av_dict_set(&options, "crf", "20", 0);
    } else if (std::strcmp(format->encoder, "libvpx-vp9") == 0) {
      c.bit_rate = 0;
      av_dict_set(&options, "crf", "32", 0);
      av_dict_set(&options, "deadline", "good", 0);
      av_dict_set(&options, "cpu-used", "4", 0);
    } else if (std::strcmp(format->encoder, "ffv1") == 0) {
      c.gop_size = 1;
      c.level = 3;
      av_dict_set(&options, "slicecrc", "1", 0);
    }
    if (output->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(&c, &found, &options);
    av_dict_free(&options);
    if (result < 0)
      return std::string("cannot start the ") + format->encoder +
             " encoder: " + FfmpegReason(result);

    result = avcodec_parameters_from_context(stream->codecpar, &c);
    if (result < 0) return FfmpegReason(result);
    stream->time_base = c.time_base;
    stream->avg_frame_rate = c.framerate;
    stream->r_frame_rate = c.framerate;
    return "";
  }

  // The temporary file opened, and the container's header in it.
  std::string OpenFile() {
    int result = avio_open(&output->pb, Url().c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return "cannot open " + temporary.string() + ": " + FfmpegReason(result);
    AVDictionary* muxer_options = nullptr;
    // The index goes to the front so a browser can play while loading.
    if (std::strcmp(format->muxer, "mp4") == 0)
      av_dict_set(&muxer_options, "movflags", "+faststart", 0);
    // An animated picture on a page plays over and over.
    if (std::strcmp(format->muxer, "apng") == 0) av_dict_set(&muxer_options, "plays", "0", 0);
    result = avformat_write_header(output, &muxer_options);
    av_dict_free(&muxer_options);
    if (result < 0) return FfmpegReason(result);
    if (output->pb->error < 0) return FfmpegReason(output->pb->error);
    return "";
  }

  // The frame each picture goes into, and the conversion of the caller's
  // pixels to the encoder's, with room for the padding.
  std::string SetUpFrames() {
    frame = av_frame_alloc();
    if (!frame) return SystemReason(ENOMEM);
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    const int result = av_frame_get_buffer(frame, 0);
    if (result < 0) return FfmpegReason(result);

    if (format->pixels == AV_PIX_FMT_0RGB32) return "";
    // The top byte is no alpha: read as such, a caller's 0 would make the
    // animated picture transparent.
    convert =
        sws_getContext(stored_width, stored_height, AV_PIX_FMT_0RGB32, stored_width, stored_height,
                       format->pixels, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!convert) return "cannot set up the colour conversion";
    if (format->pixels == AV_PIX_FMT_YUV420P) {
      const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
      // Source full-range RGB, destination video-range YUV; default
      // brightness, contrast and saturation.
      sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    if (stored_width != width || stored_height != height)
      padded.resize(static_cast<std::size_t>(stored_width) * stored_height);
    return "";
  }

  // Hands what the encoder has ready to the file; with `frame_in` null, tells
  // the encoder the frames are over and takes everything it still holds.
  // Returns 0 or an FFmpeg error code.
  int Encode(AVFrame* frame_in) {
    int result = avcodec_send_frame(codec, frame_in);
    if (result < 0) return result;
    for (;;) {
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) return result;
      // Every frame lasts one period. This FFmpeg's encoders say so
      // themselves, but not every version does, and an MP4 whose last packet
      // has no duration ends a frame early.
      packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      result = av_interleaved_write_frame(output, packet);
      if (result < 0) return result;
      if (output->pb->error < 0) return output->pb->error;
    }
  }
};

Writer::Writer() = default;
Writer::~Writer() = default;

bool Writer::Fail(const std::string& reason) {
  if (error_.empty()) error_ = "cannot write video " + path_ + ": " + reason;
  encoder_.reset();
  return false;
}

bool Writer::Open(const std::string& path, int width, int height, int fps) {
  if (!error_.empty()) return false;
  if (encoder_ || !path_.empty()) return Fail("the writer is already in use");
  path_ = path;
  QuietFfmpeg();
  last_ffmpeg_error.clear();

  if (width <= 0 || height <= 0 || fps <= 0)
    return Fail("width, height and frame rate must be positive, not " + std::to_string(width) +
                " x " + std::to_string(height) + " at " + std::to_string(fps));
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return Fail("it is a folder");

  std::string problem;
  const Format* format = FormatOf(path, problem);
  if (!format) return Fail(problem);
  const AVCodec* codec = avcodec_find_encoder_by_name(format->encoder);
  if (!codec) return Fail(std::string("this FFmpeg has no ") + format->encoder + " encoder");

  encoder_ = std::make_unique<Encoder>(*format, width, height);
  Encoder& e = *encoder_;
  stored_width_ = e.stored_width;
  stored_height_ = e.stored_height;
  problem = e.CreateFile(path);
  if (problem.empty()) problem = e.SetUpContainer();
  if (problem.empty()) problem = e.SetUpEncoder(*codec, fps);
  if (problem.empty()) problem = e.OpenFile();
  if (problem.empty()) problem = e.SetUpFrames();
  return problem.empty() || Fail(problem);
}

bool Writer::AddFrame(const std::uint32_t* pixels, std::ptrdiff_t stride_bytes) {
  if (!error_.empty()) return false;
  if (!encoder_) return Fail("no file is open");
  Encoder& e = *encoder_;
  last_ffmpeg_error.clear();
  if (!pixels) return Fail("no pixels given");
  if (stride_bytes < static_cast<std::ptrdiff_t>(e.width * sizeof(std::uint32_t)))
    return Fail("a row of " + std::to_string(e.width) + " pixels does not fit a stride of " +
                std::to_string(stride_bytes) + " bytes");

  int result = av_frame_make_writable(e.frame);
  if (result < 0) return Fail(FfmpegReason(result));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
  const std::size_t row_bytes = static_cast<std::size_t>(e.width) * sizeof(std::uint32_t);
  if (!e.convert) {
    for (int y = 0; y < e.height; ++y)
      std::memcpy(e.frame->data[0] + static_cast<std::ptrdiff_t>(y) * e.frame->linesize[0],
                  bytes + y * stride_bytes, row_bytes);
  } else {
    const std::uint8_t* source = bytes;
    int source_stride = static_cast<int>(stride_bytes);
    if (!e.padded.empty()) {
      // An odd side repeats the last column or row rather than scaling the
      // picture, so every pixel stays where it was.
      for (int y = 0; y < e.stored_height; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            bytes + std::min(y, e.height - 1) * stride_bytes);
        std::uint32_t* to = e.padded.data() + static_cast<std::size_t>(y) * e.stored_width;
        std::copy(from, from + e.width, to);
        if (e.stored_width > e.width) to[e.width] = from[e.width - 1];
      }
      source = reinterpret_cast<const std::uint8_t*>(e.padded.data());
      source_stride = e.stored_width * static_cast<int>(sizeof(std::uint32_t));
    }
    const std::uint8_t* const planes[1] = {source};
    const int strides[1] = {source_stride};
    sws_scale(e.convert, planes, strides, 0, e.stored_height, e.frame->data, e.frame->linesize);
  }
  e.frame->pts = e.next_pts++;
  result = e.Encode(e.frame);
  if (result < 0) return Fail(FfmpegReason(result));
  return true;
}

bool Writer::Finish() {
  if (!error_.empty()) return false;
  if (!encoder_) return Fail("no file is open");
  Encoder& e = *encoder_;
  last_ffmpeg_error.clear();
  int result = e.Encode(nullptr);
  if (result < 0) return Fail(FfmpegReason(result));
  result = av_write_trailer(e.output);
  if (result < 0) return Fail(FfmpegReason(result));
  if (e.output->pb->error < 0) return Fail(FfmpegReason(e.output->pb->error));
  result = avio_closep(&e.output->pb);
  if (result < 0) return Fail(FfmpegReason(result));

  // The data reaches the disk before the name does, so a crash cannot leave
  // a whole-looking file with missing contents.
  const int fd = ::open(e.temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(SystemReason(errno));
  const bool synced = ::fsync(fd) == 0;
  const int sync_error = errno;
  ::close(fd);
  if (!synced) return Fail(SystemReason(sync_error));
  if (std::rename(e.temporary.c_str(), path_.c_str()) != 0) return Fail(SystemReason(errno));
  e.temporary.clear();
  encoder_.reset();
  return true;
}

}  // namespace Unit1::video
