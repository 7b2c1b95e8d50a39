#include "road/canvas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace Unit1 {
namespace {

constexpr int kSize = RoadCanvas::kSize;

using RowMask = unsigned __int128;

int LowestBit(RowMask m) {
  const auto low = static_cast<std::uint64_t>(m);
  return low != 0 ? __builtin_ctzll(low)
                  : 64 + __builtin_ctzll(static_cast<std::uint64_t>(m >> 64));
}

// Bits of the row whose pixel is not the border colour, four pixels per
// compare where SSE2 has them, gathered in 64-bit halves (128-bit shifts cost
// far more).
RowMask PassableMask(const Color* row, Color border) {
  std::uint64_t blocked[2] = {0, 0};
#if defined(__SSE2__)
  const __m128i wall = _mm_set1_epi32(static_cast<int>(border));
  for (int x = 0; x < kSize; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(pixels, wall)));
    blocked[x / 64] |= static_cast<std::uint64_t>(hits) << (x % 64);
  }
#else
  for (int x = 0; x < kSize; ++x)
    blocked[x / 64] |= static_cast<std::uint64_t>(row[x] == border) << (x % 64);
#endif
  return ~((static_cast<RowMask>(blocked[1]) << 64) | blocked[0]);
}

// Four pixels per store where SSE2 has them: the compiler leaves a plain
// fill loop scalar.
void FillPixels(Color* first, int count, Color color) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(color));
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(first + i), four);
#endif
  for (; i < count; ++i) first[i] = color;
}

// Every passable bit joined to a seed bit by a run of passable bits: the runs
// of `passable` that hold a seed, from each run's lowest seed to its top by
// one carry, and from there down to its bottom by doubling shifts.
RowMask WidenToRuns(RowMask seeds, RowMask passable) {
  // Adding the seeds to the runs makes a carry ripple from each run's lowest
  // seed to the run's top; the bits it flips are the upward reach.
  RowMask reach = (((passable + seeds) ^ passable) | seeds) & passable;
  RowMask open = passable;
  for (int shift = 1; shift < kSize; shift *= 2) {
    reach |= open & (reach >> shift);
    open &= open >> shift;
  }
  return reach;
}

}  // namespace

RoadCanvas::RoadCanvas() {
  pixels_.fill(kWhite);
}

RoadCanvas::RowMask RoadCanvas::PassableRow(int row, Color border) {
  if (border != passable_border_) {
    ForgetPassableRows();
    passable_border_ = border;
  }
  if (!passable_known_[row]) {
    passable_[row] = PassableMask(&pixels_[Index(0, row)], border);
    passable_known_[row] = true;
  }
  return passable_[row];
}

void RoadCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  pen_x_ = x;
  pen_y_ = y;
}

void RoadCanvas::LineTo(std::int32_t x, std::int32_t y) {
  // Bresenham: one pixel per step along the major axis; the minor coordinate
  // of step i is start + round(i * minor_delta / steps), ties away from the
  // start. Steps whose major coordinate is off the canvas can be skipped
  // outright, so a line reaching far outside costs no more than one across it.
  const std::int64_t dx = std::int64_t{x} - pen_x_;
  const std::int64_t dy = std::int64_t{y} - pen_y_;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major_start = x_major ? pen_x_ : pen_y_;
  const std::int64_t minor_start = x_major ? pen_y_ : pen_x_;
  const std::int64_t major_delta = x_major ? dx : dy;
  const std::int64_t minor_delta = x_major ? dy : dx;
  const std::int64_t steps = std::llabs(major_delta);
  const std::int64_t major_sign = major_delta < 0 ? -1 : 1;
  const std::int64_t minor_sign = minor_delta < 0 ? -1 : 1;
  const std::int64_t minor_span = std::llabs(minor_delta);
  pen_x_ = x;
  pen_y_ = y;
  if (steps == 0) return;
  ForgetPassableRows();

  std::int64_t first = major_sign > 0 ? -major_start : major_start - (kSize - 1);
  std::int64_t last = major_sign > 0 ? (kSize - 1) - major_start : major_start;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, steps - 1);
  if (first > last) return;

  // Minor offset of step i: floor((2 * i * span + steps) / (2 * steps)),
  // carried from step to step as quotient and remainder.
  const __int128 numerator = static_cast<__int128>(2 * first) * minor_span + steps;
  std::int64_t offset = static_cast<std::int64_t>(numerator / (2 * steps));
  std::int64_t remainder = static_cast<std::int64_t>(numerator % (2 * steps));
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t major = major_start + major_sign * i;
    const std::int64_t minor = minor_start + minor_sign * offset;
    const bool dot_on = pen_style_ == PenStyle::Solid || (i / kDotLength) % 2 == 0;
    if (dot_on && minor >= 0 && minor < kSize) {
      const int column = static_cast<int>(x_major ? major : minor);
      const int row = static_cast<int>(x_major ? minor : major);
      pixels_[Index(column, row)] = pen_color_;
    }
    remainder += 2 * minor_span;
    if (remainder >= 2 * steps) {
      remainder -= 2 * steps;
      ++offset;
    }
  }
}

void RoadCanvas::FillRect(int left, int top, int right, int bottom) {
  left = std::clamp(left, 0, kSize);
  right = std::clamp(right, 0, kSize);
  top = std::clamp(top, 0, kSize);
  bottom = std::clamp(bottom, 0, kSize);
  if (left >= right) return;
  ForgetPassableRows();
  for (int row = top; row < bottom; ++row)
    FillPixels(&pixels_[Index(left, row)], right - left, brush_color_);
}

void RoadCanvas::FloodFill(int x, int y, Color border) {
  if (x < 0 || x >= kSize || y < 0 || y >= kSize || Pixel(x, y) == border) return;

  // The fill works on whole rows as bit sets: a row takes every passable run
  // that touches the filled bits of a neighbouring row, until nothing grows.
  // Passable masks are read lazily, so rows the fill never reaches cost nothing.
  std::array<RowMask, kSize> filled{};
  // Rows to spread from. Every push follows a row that grew by one pixel or
  // more, so there are never more pushes than pixels.
  std::array<int, kSize * kSize + 1> pending;
  int pending_count = 0;
  filled[y] = WidenToRuns(RowMask{1} << x, PassableRow(y, border));
  pending[pending_count++] = y;
  while (pending_count > 0) {
    const int row = pending[--pending_count];
    for (int next : {row - 1, row + 1}) {
      if (next < 0 || next >= kSize) continue;
      const RowMask touching = filled[row] & PassableRow(next, border) & ~filled[next];
      if (touching == 0) continue;
      filled[next] |= WidenToRuns(touching, passable_[next]);
      pending[pending_count++] = next;
    }
  }

  // Painting in the border colour turns passable pixels into border.
  if (brush_color_ == border) ForgetPassableRows();
  for (int row = 0; row < kSize; ++row) {
    RowMask bits = filled[row];
    while (bits != 0) {
      const int start = LowestBit(bits);
      const RowMask from_start = bits >> start;
      const int length = ~from_start == 0 ? kSize - start : LowestBit(~from_start);
      FillPixels(&pixels_[Index(start, row)], length, brush_color_);
      bits &= length + start >= kSize ? RowMask{0} : ~RowMask{0} << (start + length);
    }
  }
}

}  // namespace Unit1
