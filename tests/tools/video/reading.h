/*
 * Lets tests check a video by two separate routes that share no state. Decode runs FFmpeg's
 * libraries inside the test and returns pixels and frame numbers, while Probe runs the ffprobe
 * program through the shell and returns its answers as text. Neither throws for a file FFmpeg
 * cannot open: Decode fills in the error field and Probe returns an empty map, so callers look at
 * those before the values.
 */
#pragma once
// A video file as its readers see it: ffprobe's account, and the frames
// FFmpeg's decoders give back.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/command_test.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace video_reading {

namespace fs = std::filesystem;
using command_test::ReadFile;

// The file as FFmpeg's decoders give it back, in 0xFFRRGGBB.
struct Decoded {
  // The size of the frame decoded last; both stay 0 if there was none.
  int width = 0, height = 0;
  std::vector<std::vector<std::uint32_t>> frames;  // width * height each, or empty if not kept
  std::vector<std::int64_t> frame_numbers;         // timestamps in 1/fps
  // Empty unless the file, its video stream or the decoder could not be opened.
  std::string error;
};

// `keep`, when given, says which frames, counted from 0, to keep the pixels
// of; a long video does not fit in memory.
inline Decoded Decode(const fs::path& path, int fps,
                      const std::function<bool(std::size_t)>& keep = {}) {
  Decoded decoded;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
    return decoded.error = "cannot open", decoded;
  // Holds the address of the pointer, because avformat_close_input takes that and sets the pointer
  // to null. From here on every return closes the file.
  std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> close_input(&input,
                                                                             avformat_close_input);
  if (avformat_find_stream_info(input, nullptr) < 0) return decoded.error = "no info", decoded;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0) return decoded.error = "no video stream", decoded;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> free_context(&context,
                                                                            avcodec_free_context);
  avcodec_parameters_to_context(context, input->streams[index]->codecpar);
  context->thread_count = 1;
  if (avcodec_open2(context, codec, nullptr) < 0) return decoded.error = "no decoder", decoded;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* convert = nullptr;
  const AVRational time_base = input->streams[index]->time_base;
  // One packet may yield no frame or several, so this takes frames until the decoder has none
  // ready.
  auto take_frames = [&] {
    while (avcodec_receive_frame(context, frame) == 0) {
      decoded.width = frame->width;
      decoded.height = frame->height;
      // Turns the stream's time units into a frame number, rounded to the nearest: in a time base
      // of 1/1000 at 60 fps, 33 is 1.98 and becomes 2.
      decoded.frame_numbers.push_back(
          av_rescale_q(frame->best_effort_timestamp, time_base, AVRational{1, fps}));
      // One entry is added for every frame, kept or not, so the size is the current frame's number
      // and the empty entry keeps later ones in place.
      if (keep && !keep(decoded.frames.size())) {
        decoded.frames.emplace_back();
        continue;
      }
      std::vector<std::uint32_t> rgb(static_cast<std::size_t>(frame->width) * frame->height);
      // These pixels are already 32-bit RGB and are copied unconverted, so they stay exact. Only
      // the unused top byte is set, to 0xFF.
      if (frame->format == AV_PIX_FMT_0RGB32) {
        for (int y = 0; y < frame->height; ++y)
          for (int x = 0; x < frame->width; ++x) {
            std::uint32_t pixel;
            // A row can be padded beyond 4 * width bytes, so its start is found through linesize.
            std::memcpy(&pixel, frame->data[0] + y * frame->linesize[0] + 4 * x, 4);
            rgb[static_cast<std::size_t>(y) * frame->width + x] = pixel | 0xFF000000u;
          }
      } else {
        convert = sws_getCachedContext(convert, frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGB32,
                                       SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Reads the source as BT.709 in limited range and writes full range. Brightness 0 and 1 <<
        // 16, which is 1.0 in 16.16 fixed point, leave the picture's levels alone.
        sws_setColorspaceDetails(convert, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
        std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(rgb.data())};
        const int strides[1] = {frame->width * 4};
        sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
      }
      decoded.frames.push_back(std::move(rgb));
    }
  };
  while (av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == index) avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    take_frames();
  }
  // The null packet tells the decoder that the input has ended, so it gives up the frames it still
  // holds back; without it the last ones could be missing.
  avcodec_send_packet(context, nullptr);
  take_frames();
  sws_freeContext(convert);
  av_frame_free(&frame);
  av_packet_free(&packet);
  return decoded;
}

// What ffprobe says about the file's video stream, after counting its frames,
// and, as "packets_start" and "packets_end" in seconds, where its packets
// begin and end: the playing time also of a container that keeps no
// duration of its own (animated PNG).
inline std::map<std::string, std::string> Probe(const fs::path& path) {
  // Written beside the video, whose folder must therefore be writable.
  const fs::path out = path.string() + ".probe";
  const std::string command = std::string(FFPROBE_PATH) +
                              " -v error -count_frames -select_streams v:0 -show_entries"
                              " stream=codec_name,pix_fmt,width,height,r_frame_rate,"
                              "avg_frame_rate,nb_read_frames,start_time:format=duration"
                              " -of default=noprint_wrappers=1 '" +
                              path.string() + "' >'" + out.string() + "' 2>&1";
  std::map<std::string, std::string> values;
  if (std::system(command.c_str()) != 0) return values;
  std::istringstream lines(ReadFile(out));
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first '=', so "width=206" becomes values["width"] = "206".
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // The second run reuses the same output file. Here p=0 drops the section name, leaving rows of
  // time and duration such as "0.000000,0.016667".
  const std::string packets = std::string(FFPROBE_PATH) +
                              " -v error -select_streams v:0 -show_entries"
                              " packet=pts_time,duration_time -of csv=p=0 '" +
                              path.string() + "' >'" + out.string() + "' 2>&1";
  if (std::system(packets.c_str()) != 0) return {};
  std::istringstream rows(ReadFile(out));
  double start = 1e300, end = -1e300;
  for (std::string row; std::getline(rows, row);) {
    const auto comma = row.find(',');
    if (comma == std::string::npos) return {};
    const double pts = std::stod(row.substr(0, comma)), duration = std::stod(row.substr(comma + 1));
    // Packets come in decoding order, which may differ from playing order, so all rows are
    // compared and not just the first and last.
    start = std::min(start, pts);
    // The end includes the last packet's duration: the last of 90 frames at 60 fps starts at
    // 1.483333 s and ends at 1.5 s.
    end = std::max(end, pts + duration);
  }
  values["packets_start"] = std::to_string(start);
  values["packets_end"] = std::to_string(end);
  // Tests list the video's folder after probing and expect to find no extra file there.
  fs::remove(out);
  return values;
}

}  // namespace video_reading
