// The embedded pictures: read from the resources as the program gets them, with
// the bitmap headers parsed by hand and the JPEG read with libjpeg.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "assets/pictures.h"
#include "game/keypad.h"

namespace {

// An unreadable or absent resource comes back as an empty array, not as an error. ParseBmp turns
// that into a Bmp without pixels, so tests must check for data before they index into it.
QByteArray Resource(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Builds the number from its highest byte down, so the bytes 36 01 (hex) give 0x0136, or 310. The
// cast to an unsigned byte keeps values from 0x80 up from being sign-extended into the higher
// bits. The caller must make sure that at + bytes lies within the array, and that bytes is at most
// 4.
std::uint32_t Le(const QByteArray& b, qsizetype at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};
constexpr Rgb kWhite{255, 255, 255};
// The grey that counts as ground in the car pictures. It has to equal their bottom-left pixel,
// which the car tests check, because the search for holes starts from this constant.
constexpr Rgb kCarGround{153, 153, 153};

// Lets gtest print a colour as its three numbers when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The fields of a BMP file header and info header that a 24-bit reader needs,
// and the pixels, top row first.
struct Bmp {
  std::string signature;
  std::uint32_t file_size = 0, data_offset = 0, info_size = 0;
  std::int32_t width = 0, height = 0;
  int planes = 0, bits = 0;
  // Starts at a value other than 0, since 0 means uncompressed: a file too short to parse then
  // fails the compression check instead of passing it by default.
  std::uint32_t compression = ~0u;
  std::vector<Rgb> pixels;

  // Row 0 is the top row. The index is not checked, so x and y must lie inside the picture and
  // ParseBmp must have filled the pixels.
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // The colour of this one pixel decides what drops out when the picture is drawn, so several
  // tests use it as the marker.
  Rgb BottomLeft() const { return At(0, height - 1); }
};

// Returns early when the data cannot be read as plain 24-bit rows. The header fields read so far
// are kept and only pixels stays empty, so a test can still tell which field was wrong.
Bmp ParseBmp(const QByteArray& b) {
  Bmp bmp;
  // 54 bytes are the 14-byte file header plus the 40-byte info header; with that many present,
  // each fixed offset read below is in range.
  if (b.size() < 54) return bmp;
  bmp.signature = b.left(2).toStdString();
  bmp.file_size = Le(b, 2, 4);
  bmp.data_offset = Le(b, 10, 4);
  bmp.info_size = Le(b, 14, 4);
  bmp.width = static_cast<std::int32_t>(Le(b, 18, 4));
  // Read as signed because BMP allows a negative height for rows stored top first. Such a file is
  // turned away below, as the row loop assumes bottom-up storage.
  bmp.height = static_cast<std::int32_t>(Le(b, 22, 4));
  bmp.planes = static_cast<int>(Le(b, 26, 2));
  bmp.bits = static_cast<int>(Le(b, 28, 2));
  bmp.compression = Le(b, 30, 4);
  if (bmp.bits != 24 || bmp.compression != 0 || bmp.width <= 0 || bmp.height <= 0) return bmp;
  // BMP rows are padded to a multiple of four bytes. A width of 205 needs 615 bytes and takes 616;
  // a width of 64 needs 192 and takes exactly that.
  const qsizetype stride = (bmp.width * 3 + 3) & ~3;
  // Checks the end of the last row once, so the loops below can read without further tests. For a
  // 205 by 482 picture at offset 54 the data must reach byte 296966.
  if (bmp.data_offset + stride * bmp.height > b.size()) return bmp;
  // Bottom-up rows, each blue, green, red per pixel.
  bmp.pixels.resize(static_cast<std::size_t>(bmp.width) * static_cast<std::size_t>(bmp.height));
  for (int y = 0; y < bmp.height; ++y) {
    // Flips the picture: with a height of 42, y = 0 reads stored row 41 and y = 41 reads stored
    // row 0.
    const qsizetype row = bmp.data_offset + stride * (bmp.height - 1 - y);
    for (int x = 0; x < bmp.width; ++x) {
      const qsizetype p = row + 3 * x;
      bmp.pixels[static_cast<std::size_t>(y * bmp.width + x)] = {
          static_cast<std::uint8_t>(b[p + 2]), static_cast<std::uint8_t>(b[p + 1]),
          static_cast<std::uint8_t>(b[p])};
    }
  }
  return bmp;
}

// Parses each picture once per run and keeps it. Adding to a std::map does not move its existing
// entries, so a test may hold references to several pictures at once. A picture that failed to
// load is kept too, as an empty one.
const Bmp& Picture(const char* path) {
  static std::map<std::string, Bmp> cache;
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.emplace(path, ParseBmp(Resource(path))).first;
  return it->second;
}

// Pixels matching `part` that can be reached from the picture's border
// through such pixels, four-connected.
std::vector<bool> ReachableFromBorder(const Bmp& bmp, const std::function<bool(Rgb)>& part) {
  const int w = bmp.width, h = bmp.height;
  std::vector<bool> seen(static_cast<std::size_t>(w * h), false);
  std::vector<std::pair<int, int>> stack;
  // Takes a pixel at most once: the bounds are tested before the index is formed, and the pixel is
  // marked as seen when pushed rather than when popped. That keeps duplicates off the stack and
  // makes the loop below end.
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const auto i = static_cast<std::size_t>(y * w + x);
    if (seen[i] || !part(bmp.At(x, y))) return;
    seen[i] = true;
    stack.emplace_back(x, y);
  };
  // Seeds the search from all four edges. Corners are offered twice, and the second offer is
  // refused because they are already marked.
  for (int x = 0; x < w; ++x) push(x, 0), push(x, h - 1);
  for (int y = 0; y < h; ++y) push(0, y), push(w - 1, y);
  while (!stack.empty()) {
    // Copies the coordinates before the pop, since the pop destroys the element and the pushes
    // that follow may move the stack's storage.
    const auto [x, y] = stack.back();
    stack.pop_back();
    push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
  }
  return seen;
}

// ---------------------------------------------------------------------------
// Every bitmap: 24-bit, uncompressed, at its size, and read alike by Qt.

struct BmpCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* path;
  int width, height;
};

std::vector<BmpCase> BmpCases() {
  std::vector<BmpCase> cases = {
      {"handset", kestrel::pictures::kHandset, 205, 482},
      {"car_straight", kestrel::pictures::kCarStraight, 64, 42},
      {"car_left", kestrel::pictures::kCarLeft, 64, 42},
      {"car_right", kestrel::pictures::kCarRight, 64, 42},
  };
  static const std::array<const char*, 6> kNames = {"key1_lit", "key2_lit", "key3_lit",
                                                    "key4_lit", "key5_lit", "key6_lit"};
  // Keys are numbered from 1 while the tables start at 0, so key 1 uses entry 0. The expected size
  // comes from the layout table itself, which ties each lit picture to the rectangle it is shown
  // in.
  for (int key = 1; key <= 6; ++key) {
    const Unit1::ControlRect& r = Unit1::kLitPictureRect[key - 1];
    cases.push_back({kNames[key - 1], kestrel::pictures::LitKey(key), r.width, r.height});
  }
  return cases;
}

// gtest finds this overload through the argument's type and shows the path in its output; without
// it the struct would be dumped as raw bytes.
void PrintTo(const BmpCase& c, std::ostream* os) {
  *os << c.path;
}

class BmpFormat : public testing::TestWithParam<BmpCase> {};

// Checks the header fields first and then compares the hand-written parser with Qt's pixel by
// pixel, so a mistake in row order, padding or channel order in either reading shows up.
TEST_P(BmpFormat, IsUncompressed24BitAtItsSize) {
  const BmpCase& c = GetParam();
  const QByteArray bytes = Resource(c.path);
  ASSERT_FALSE(bytes.isEmpty()) << c.path << " is not in the resources";
  const Bmp bmp = ParseBmp(bytes);
  EXPECT_EQ(bmp.signature, "BM");
  EXPECT_EQ(bmp.file_size, static_cast<std::uint32_t>(bytes.size()));
  // Longer info headers are allowed: their leading fields stand at the same offsets, and the
  // pixels are found through data_offset.
  EXPECT_GE(bmp.info_size, 40u);
  EXPECT_EQ(bmp.planes, 1);
  EXPECT_EQ(bmp.bits, 24);
  EXPECT_EQ(bmp.compression, 0u);
  EXPECT_EQ(bmp.width, c.width);
  EXPECT_EQ(bmp.height, c.height);
  // Stops the test when ParseBmp refused the data, because the loop below indexes the pixels
  // unchecked.
  ASSERT_EQ(bmp.pixels.size(), static_cast<std::size_t>(c.width * c.height))
      << "pixel data missing or short";

  const QImage image = QImage::fromData(bytes, "BMP");
  ASSERT_EQ(image.size(), QSize(c.width, c.height));
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const QRgb q = image.pixel(x, y);
      ASSERT_EQ(bmp.At(x, y), (Rgb{qRed(q), qGreen(q), qBlue(q)})) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, BmpFormat, testing::ValuesIn(BmpCases()),
                         [](const testing::TestParamInfo<BmpCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The handset.

constexpr int kScreenLeft = 40, kScreenRight = 164, kScreenTop = 113, kScreenBottom = 236;

// Both edges are inclusive, so the screen is 125 pixels wide and 124 high.
bool InScreen(int x, int y) {
  return x >= kScreenLeft && x <= kScreenRight && y >= kScreenTop && y <= kScreenBottom;
}

// Walks the screen plus a ring one pixel wide around it. Each ring pixel, corners included, must
// differ from white, which pins the screen to exactly these edges and keeps its white apart from
// the ground.
TEST(Handset, ScreenAreaIsPureWhiteAndEndsAtItsEdges) {
  const Bmp& bmp = Picture(kestrel::pictures::kHandset);
  ASSERT_EQ(bmp.width, 205);
  for (int y = kScreenTop - 1; y <= kScreenBottom + 1; ++y) {
    for (int x = kScreenLeft - 1; x <= kScreenRight + 1; ++x) {
      if (InScreen(x, y)) {
        ASSERT_EQ(bmp.At(x, y), kWhite) << "screen pixel " << x << "," << y;
      } else {
        ASSERT_NE(bmp.At(x, y), kWhite) << "pixel next to the screen " << x << "," << y;
      }
    }
  }
}

TEST(Handset, PureWhiteIsOnlyTheGroundAndTheScreen) {
  // Any other pure-white pixel would show the window colour through the phone.
  const Bmp& bmp = Picture(kestrel::pictures::kHandset);
  ASSERT_EQ(bmp.height, 482);
  EXPECT_EQ(bmp.BottomLeft(), kWhite) << "the ground must be the colour that drops out";
  // White joined to the picture's border is the ground. White that is neither reached from there
  // nor inside the screen is counted as a hole.
  const std::vector<bool> ground = ReachableFromBorder(bmp, [](Rgb c) { return c == kWhite; });
  int holes = 0;
  for (int y = 0; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      const bool reached = ground[static_cast<std::size_t>(y * bmp.width + x)];
      if (bmp.At(x, y) == kWhite && !reached && !InScreen(x, y)) ++holes;
      if (InScreen(x, y)) {
        EXPECT_FALSE(reached) << "screen joins the ground at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(holes, 0);
}

TEST(Handset, BodyEndsAboveTheStripOfControls) {
  const Bmp& bmp = Picture(kestrel::pictures::kHandset);
  ASSERT_EQ(bmp.height, 482);
  // Rows 478 to 481, the last four, must be ground over the full width.
  for (int y = 478; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) ASSERT_EQ(bmp.At(x, y), kWhite) << x << "," << y;
  }
}

// The parameter is the key number, 1 to 6, hence the - 1 for the tables. The rectangles index the
// handset picture directly, so both share one origin.
class Key : public testing::TestWithParam<int> {
 protected:
  const Unit1::ControlRect& hot() const { return Unit1::kHotAreaRect[GetParam() - 1]; }
  const Unit1::ControlRect& lit_rect() const { return Unit1::kLitPictureRect[GetParam() - 1]; }
  const Bmp& handset() const { return Picture(kestrel::pictures::kHandset); }
  const Bmp& lit() const { return Picture(kestrel::pictures::LitKey(GetParam())); }
};

TEST_P(Key, HotAreaLiesOnThePhone) {
  const Bmp& bmp = handset();
  ASSERT_EQ(bmp.width, 205);
  for (int y = hot().top; y < hot().top + hot().height; ++y) {
    for (int x = hot().left; x < hot().left + hot().width; ++x) {
      ASSERT_NE(bmp.At(x, y), kWhite) << "ground under the hot area at " << x << "," << y;
    }
  }
}

// Lays the lit picture over the handset at its rectangle and compares pixel by pixel: a difference
// is allowed only inside the hot area, or lighting a key would visibly alter the phone around it.
TEST_P(Key, LitPictureChangesOnlyTheKey) {
  const Bmp& bmp = lit();
  const Bmp& base = handset();
  ASSERT_EQ(bmp.width, lit_rect().width);
  ASSERT_EQ(bmp.height, lit_rect().height);
  ASSERT_EQ(base.width, 205);
  int changed = 0, bluish = 0;
  for (int y = 0; y < bmp.height; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      // The bottom-left pixel holds the marker colour and is not shown, so it need not match the
      // handset.
      if (x == 0 && y == bmp.height - 1) continue;  // drops out
      const int wx = lit_rect().left + x, wy = lit_rect().top + y;
      if (bmp.At(x, y) == base.At(wx, wy)) continue;
      ASSERT_TRUE(hot().Contains(wx, wy)) << "changed outside the key at " << wx << "," << wy;
      ++changed;
      // Counts as blue only with a clear lead over red: blue 121 against red 100 counts, blue 120
      // does not.
      if (bmp.At(x, y).b > bmp.At(x, y).r + 20) ++bluish;
    }
  }
  // The face lights up, in blue: a good part of the hot area changes.
  EXPECT_GT(changed, hot().width * hot().height / 3);
  EXPECT_GT(bluish, changed / 2);
  // Its middle is on the face: lit there, and a key, not ground, when dark.
  const int cx = hot().left + hot().width / 2, cy = hot().top + hot().height / 2;
  EXPECT_NE(bmp.At(cx - lit_rect().left, cy - lit_rect().top), base.At(cx, cy));
}

// Every pixel of the marker colour drops out, so a second one would leave a gap in the lit key.
TEST_P(Key, BottomLeftColourOccursOnce) {
  const Bmp& bmp = lit();
  ASSERT_FALSE(bmp.pixels.empty());
  const Rgb marker = bmp.BottomLeft();
  int count = 0;
  for (const Rgb& c : bmp.pixels) count += (c == marker);
  EXPECT_EQ(count, 1) << "colour " << marker;
}

// The end of the range is excluded, giving keys 1 to 6.
INSTANTIATE_TEST_SUITE_P(Keys, Key, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Key" + std::to_string(info.param);
                         });

// ---------------------------------------------------------------------------
// The cars.

struct CarCase {
  const char* name;
  const char* path;
};

void PrintTo(const CarCase& c, std::ostream* os) {
  *os << c.path;
}

class Car : public testing::TestWithParam<CarCase> {};

TEST_P(Car, StandsOnGroundThatDropsOut) {
  const Bmp& bmp = Picture(GetParam().path);
  ASSERT_EQ(bmp.height, 42);
  EXPECT_EQ(bmp.BottomLeft(), kCarGround);
  // The two lowest rows, 40 and 41, must be ground throughout; the hole test leaves them out for
  // that reason.
  for (int y = 40; y < 42; ++y) {
    for (int x = 0; x < bmp.width; ++x) ASSERT_EQ(bmp.At(x, y), kCarGround) << x << "," << y;
  }
}

TEST_P(Car, HasNoHolesOfGroundColour) {
  // A ground-grey pixel enclosed by the car would show the road through it.
  const Bmp& bmp = Picture(GetParam().path);
  ASSERT_EQ(bmp.height, 42);
  // Ground connects only sideways, up or down, so grey that touches the outer ground just at a
  // corner still counts as a hole.
  const std::vector<bool> ground = ReachableFromBorder(bmp, [](Rgb c) { return c == kCarGround; });
  int holes = 0, car = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < bmp.width; ++x) {
      const bool reached = ground[static_cast<std::size_t>(y * bmp.width + x)];
      if (bmp.At(x, y) == kCarGround && !reached) ++holes;
      if (bmp.At(x, y) != kCarGround) ++car;
    }
  }
  EXPECT_EQ(holes, 0);
  // The car fills a good part of its control and leaves ground around it.
  EXPECT_GT(car, 64 * 40 * 4 / 10);
  // Of the 2560 pixels in the upper 40 rows, more than 1024 and fewer than 2304 must belong to the
  // car.
  EXPECT_LT(car, 64 * 40 * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Cars, Car,
                         testing::Values(CarCase{"straight", kestrel::pictures::kCarStraight},
                                         CarCase{"left", kestrel::pictures::kCarLeft},
                                         CarCase{"right", kestrel::pictures::kCarRight}),
                         [](const testing::TestParamInfo<CarCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Cars, ThreeViewsAreThreeDifferentPictures) {
  const Bmp& straight = Picture(kestrel::pictures::kCarStraight);
  const Bmp& left = Picture(kestrel::pictures::kCarLeft);
  const Bmp& right = Picture(kestrel::pictures::kCarRight);
  // Without this, pictures that failed to load would show up merely as equal empty vectors.
  ASSERT_FALSE(straight.pixels.empty());
  EXPECT_NE(straight.pixels, left.pixels);
  EXPECT_NE(straight.pixels, right.pixels);
  EXPECT_NE(left.pixels, right.pixels);
}

// ---------------------------------------------------------------------------
// The backdrop JPEG.

constexpr int kBackdropWidth = 170, kBackdropHeight = 128;

QByteArray Backdrop() {
  return Resource(kestrel::pictures::kBackdrop);
}

// The frame markers (SOFn) before the first scan.
std::vector<int> FrameMarkers(const QByteArray& b, QByteArray* frame) {
  std::vector<int> markers;
  // Skips the two-byte start-of-image marker, which has no length field, unlike the segments that
  // follow.
  qsizetype at = 2;
  while (at + 4 <= b.size() && static_cast<std::uint8_t>(b[at]) == 0xff) {
    const int marker = static_cast<std::uint8_t>(b[at + 1]);
    // The length is big-endian and counts its own two bytes but not the marker. A length of 17
    // therefore means 15 bytes of content, and the next marker lies 19 bytes on.
    const qsizetype length =
        (static_cast<std::uint8_t>(b[at + 2]) << 8) | static_cast<std::uint8_t>(b[at + 3]);
    // Compressed data follows the scan header and is not divided into segments with lengths, so
    // the walk cannot go on past it.
    if (marker == 0xda) break;  // start of scan
    // Markers c4, c8 and cc fall inside this range but do not start a frame: they are Huffman
    // tables, a reserved code and arithmetic-coding conditions.
    if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
      markers.push_back(marker);
      *frame = b.mid(at + 4, length - 2);
    }
    at += 2 + length;
  }
  return markers;
}

TEST(Backdrop, IsOneBaselineFrameOfThreeComponents) {
  const QByteArray bytes = Backdrop();
  ASSERT_GE(bytes.size(), 4);
  ASSERT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xff);
  ASSERT_EQ(static_cast<std::uint8_t>(bytes[1]), 0xd8);
  QByteArray frame;
  EXPECT_EQ(FrameMarkers(bytes, &frame), std::vector<int>{0xc0}) << "one baseline frame";
  // Six fixed bytes, then three for each component: its id, its sampling factors and its
  // quantisation table. This check also covers the fixed offsets read below.
  ASSERT_EQ(frame.size(), 6 + 3 * 3);
  EXPECT_EQ(static_cast<int>(frame[0]), 8);  // precision
  // Height comes before width, and both are big-endian, so they are put together byte by byte: 00
  // 80 gives 128.
  EXPECT_EQ(Le(frame, 1, 1) << 8 | Le(frame, 2, 1), static_cast<std::uint32_t>(kBackdropHeight));
  EXPECT_EQ(Le(frame, 3, 1) << 8 | Le(frame, 4, 1), static_cast<std::uint32_t>(kBackdropWidth));
  EXPECT_EQ(static_cast<int>(frame[5]), 3);
  // The high four bits are the horizontal factor and the low four the vertical one. With 2 by 2
  // here and 1 by 1 for the other two components, colour is stored at half the resolution in both
  // directions.
  EXPECT_EQ(static_cast<std::uint8_t>(frame[6 + 1]), 0x22);
  EXPECT_EQ(static_cast<std::uint8_t>(frame[9 + 1]), 0x11);
  EXPECT_EQ(static_cast<std::uint8_t>(frame[12 + 1]), 0x11);
}

// The manager must stay the first member: libjpeg hands back only a pointer to it, and
// OnDecodeError casts that to the whole struct to reach the jump buffer.
struct DecodeError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process. Jumping
// back into Decode turns a broken picture into a failed test instead.
void OnDecodeError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

struct Decoded {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  // Starts as true, the value the test rejects, so a decode that stops early cannot pass by
  // default.
  bool progressive = true;
  J_COLOR_SPACE colour_space = JCS_UNKNOWN;
  // Horizontal and vertical factor for each of the first three components in turn: component i has
  // entries 2i and 2i + 1.
  std::array<int, 6> sampling{};
  std::vector<unsigned char> rgb;
};

// Decodes with libjpeg's default settings, as the window does. Only plain
// locals live across setjmp.
void Decode(const QByteArray& bytes, Decoded* out) {
  jpeg_decompress_struct cinfo{};
  DecodeError error{};
  // jpeg_std_error fills in every handler, so error_exit can be replaced only after this call.
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnDecodeError;
  // Returns 0 on the first pass and 1 after OnDecodeError's jump. It has to be armed before the
  // first libjpeg call that can fail; the pixel buffer belongs to the caller's object, so the jump
  // does not skip its destructor.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out->ok = false;
    return;
  }
  jpeg_create_decompress(&cinfo);
  // libjpeg reads straight from this memory without copying it, so bytes must stay alive until
  // decoding is over.
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return;
  }
  out->components = cinfo.num_components;
  out->progressive = cinfo.progressive_mode != 0;
  out->colour_space = cinfo.jpeg_color_space;
  for (int i = 0; i < cinfo.num_components && i < 3; ++i) {
    out->sampling[static_cast<std::size_t>(2 * i)] = cinfo.comp_info[i].h_samp_factor;
    out->sampling[static_cast<std::size_t>(2 * i + 1)] = cinfo.comp_info[i].v_samp_factor;
  }
  // The output size and the bytes per pixel are settled by this call, so the buffer is sized only
  // afterwards: 170 pixels of 3 bytes make 510 a row, 65280 for 128 rows.
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  const auto row_size = static_cast<std::size_t>(cinfo.output_width * cinfo.output_components);
  out->rgb.resize(row_size * cinfo.output_height);
  // Each read advances output_scanline, which both ends the loop and picks the next row's place in
  // the buffer.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + row_size * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out->ok = true;
}

TEST(Backdrop, DecodesWithLibjpegAtFullSize) {
  Decoded d;
  Decode(Backdrop(), &d);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.components, 3);
  EXPECT_FALSE(d.progressive);
  EXPECT_EQ(d.colour_space, JCS_YCbCr);
  EXPECT_EQ(d.sampling, (std::array<int, 6>{2, 2, 1, 1, 1, 1}));
  EXPECT_EQ(d.width, kBackdropWidth);
  EXPECT_EQ(d.height, kBackdropHeight);
  EXPECT_EQ(d.rgb.size(), static_cast<std::size_t>(kBackdropWidth * kBackdropHeight * 3));
}

TEST(Backdrop, SkyBehindTheLeftReadingsIsDark) {
  // Gear, speed and revolutions are red and yellow; they stay legible over
  // the backdrop at its start position and at its highest.
  Decoded d;
  Decode(Backdrop(), &d);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, kBackdropWidth);
  // A raised backdrop shows lower rows of the picture behind the same readings. The sampled rows
  // are 40 to 90 at lift 0 and 60 to 110 at lift 20, both within the 128 rows.
  for (int lift : {0, 20}) {
    double sum = 0;
    int n = 0;
    for (int y = 8; y < 59; ++y) {
      for (int x = 8; x < 56; ++x) {
        const unsigned char* p =
            &d.rgb[static_cast<std::size_t>(((32 + lift + y) * d.width + x) * 3)];
        // Weights the channels by how bright they look to the eye, green most and blue least, so
        // the mean taken over 2448 pixels is a luminance from 0 to 255.
        sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        ++n;
      }
    }
    EXPECT_LT(sum / n, 70) << "backdrop raised by " << lift;
  }
}

// ---------------------------------------------------------------------------
// The application icon: a PNG with its own alpha at every size it is drawn at,
// a tile that fills its square and drops out around its rounded corners.

class Icon : public testing::TestWithParam<int> {
 protected:
  // Converts to one format with alpha, whatever the PNG stores. Data that does not decode gives a
  // null image of width 0.
  QImage Load() const {
    const QByteArray bytes = Resource(kestrel::pictures::Icon(GetParam()));
    return QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
  }
};

TEST_P(Icon, IsAPngWithAlphaAtItsSize) {
  const int size = GetParam();
  // Must come first and must stop the test, since Resource expects a real path.
  ASSERT_NE(kestrel::pictures::Icon(size), nullptr);
  const QByteArray bytes = Resource(kestrel::pictures::Icon(size));
  ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << "not a PNG in the resources";
  const QImage image = QImage::fromData(bytes, "PNG");
  EXPECT_EQ(image.size(), QSize(size, size));
  EXPECT_TRUE(image.hasAlphaChannel());
}

TEST_P(Icon, CornersDropOutAndTheMiddleIsOpaque) {
  const QImage image = Load();
  const int last = GetParam() - 1;
  ASSERT_EQ(image.width(), GetParam());
  for (auto [x, y] :
       std::array<std::pair<int, int>, 4>{{{0, 0}, {last, 0}, {0, last}, {last, last}}})
    EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << "corner " << x << "," << y;
  // Opaque along both middle lines, edge to edge but for the rim's antialiasing.
  const int mid = GetParam() / 2;
  // Leaves out a sixteenth of the side at each end, and at least one pixel: size 64 would skip 4,
  // sizes below 32 skip 1.
  const int margin = std::max(1, GetParam() / 16);
  for (int i = margin; i <= last - margin; ++i) {
    EXPECT_EQ(qAlpha(image.pixel(i, mid)), 255) << "at " << i << "," << mid;
    EXPECT_EQ(qAlpha(image.pixel(mid, i)), 255) << "at " << mid << "," << i;
  }
}

TEST_P(Icon, FalconStandsOutFromTheSky) {
  // The light mark must read at every size: some pixels near the centre are
  // far lighter than the dark sky at the top of the tile.
  const QImage image = Load();
  const int size = GetParam();
  const auto lightness = [&](int x, int y) { return qGray(image.pixel(x, y)); };
  int sky = 0;
  // Size 16 would give row 0 by the percentage alone and is lifted to row 2; size 256 gives row
  // 15.
  const int sky_row = std::max(2, size * 6 / 100);  // above the ring, below the rim
  // Takes the brightest pixel in the middle quarter of that row, not the mean, so a single light
  // pixel in the sky already narrows the contrast measured below.
  for (int x = size * 3 / 8; x < size * 5 / 8; ++x) sky = std::max(sky, lightness(x, sky_row));
  int mark = 0;
  for (int y = size / 3; y < size * 2 / 3; ++y)
    for (int x = size / 3; x < size * 2 / 3; ++x) mark = std::max(mark, lightness(x, y));
  EXPECT_GT(mark - sky, 100) << "sky " << sky << ", brightest of the mark " << mark;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, testing::ValuesIn(kestrel::pictures::kIconSizes));

TEST(Icons, OnlyTheDrawnSizesHaveOne) {
  // The sizes 15 and 17 make sure that a near miss is not rounded to a neighbouring icon; a size
  // without a picture gives a null pointer.
  for (int size : {0, 15, 17, 20, 96, 512}) EXPECT_EQ(kestrel::pictures::Icon(size), nullptr);
}

}  // namespace
