/*
 * Builds an uncompressed truecolour PNG wholly in memory and then writes it to disk in one go.
 * SavePng flattens the canvas into scanlines, ZlibStored wraps them in a zlib stream, and PutChunk
 * frames header, data and end marker, each with its length and CRC. The format fixes the order:
 * signature, IHDR, IDAT, IEND.
 */
#include "road/png.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace Unit1 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The table is worked out at compile time, one entry per byte value, so each input byte costs a
// single lookup.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static constexpr auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length has been written, because the CRC covers the type letters and the data
  // but not the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(&out[start], out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks: the frame is small
// and this keeps the writer free of a compression library.
Bytes ZlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    // Reducing after every byte keeps both Adler-32 sums below 65521, so neither can overflow.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t pos = 0;
  // A stored block holds at most 65535 bytes. The canvas gives 128 x 385 = 49280, hence one final
  // block; empty input still gets one, of length 0.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - pos, 65535);
    const bool final_block = pos + length == raw.size();
    out.push_back(final_block ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + length);
    pos += length;
  } while (pos < raw.size());
  PutBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace

bool SavePng(const RoadCanvas& picture, const std::string& path) {
  constexpr int kSize = RoadCanvas::kSize;
  Bytes raw;
  raw.reserve(kSize * (1 + 3 * kSize));
  for (int y = 0; y < kSize; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSize; ++x) {
      const Color c = picture.Pixel(x, y);
      raw.push_back(static_cast<std::uint8_t>(c >> 16));
      raw.push_back(static_cast<std::uint8_t>(c >> 8));
      raw.push_back(static_cast<std::uint8_t>(c));
    }
  }
  Bytes header;
  PutBigEndian(header, kSize);
  PutBigEndian(header, kSize);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace

  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", ZlibStored(raw));
  PutChunk(file, "IEND", {});

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  // A failed open, write or close leaves the stream in a failed state, so this one test covers all
  // three.
  return static_cast<bool>(out);
}

}  // namespace Unit1
