#pragma once
// The 128 x 128 raster of the road view, with the few drawing operations the
// repaint needs: a one-pixel pen (solid or dotted), a brush for rectangles,
// and a border flood fill.

#include <array>
#include <cstdint>

namespace Unit1 {

// 0xFFRRGGBB: opaque 32-bit RGB, the layout a window toolkit can show as is.
using Color = std::uint32_t;
constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kGreen = Rgb(0, 128, 0);
inline constexpr Color kGrey = Rgb(128, 128, 128);
inline constexpr Color kYellow = Rgb(255, 255, 0);

enum class PenStyle : std::uint8_t { Solid, Dotted };

class RoadCanvas {
 public:
  static constexpr int kSize = 128;
  // Dotted pen: this many pixels on, then as many off, from the line's first end.
  static constexpr int kDotLength = 3;

  RoadCanvas();  // white, with a black solid pen and a white brush

  void SetPenColor(Color color) { pen_color_ = color; }
  void SetPenStyle(PenStyle style) { pen_style_ = style; }
  void SetBrushColor(Color color) { brush_color_ = color; }
  Color PenColor() const { return pen_color_; }
  PenStyle PenStyleNow() const { return pen_style_; }
  Color BrushColor() const { return brush_color_; }

  void MoveTo(std::int32_t x, std::int32_t y);
  // Paints from the pen position up to (x, y), leaving out (x, y) itself, and
  // moves the pen there. End points may lie anywhere in 32 bits; only the
  // pixels on the canvas are visited.
  void LineTo(std::int32_t x, std::int32_t y);
  // Fills [left, right) x [top, bottom) with the brush, clipped to the canvas.
  void FillRect(int left, int top, int right, int bottom);
  // Paints with the brush every pixel reachable from (x, y) through its four
  // direct neighbours without touching the border colour. Nothing happens when
  // the seed is off the canvas or on the border colour.
  void FloodFill(int x, int y, Color border);

  Color Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  // Row-major, kSize pixels per row.
  const Color* Bits() const { return pixels_.data(); }

  // Two canvases are equal when they look and draw alike.
  bool operator==(const RoadCanvas& other) const {
    return pixels_ == other.pixels_ && pen_color_ == other.pen_color_ &&
           pen_style_ == other.pen_style_ && brush_color_ == other.brush_color_ &&
           pen_x_ == other.pen_x_ && pen_y_ == other.pen_y_;
  }

 private:
  static constexpr int Index(int x, int y) { return y * kSize + x; }
  // A row as a bit set, bit x for column x.
  using RowMask = unsigned __int128;
  RowMask PassableRow(int row, Color border);
  void ForgetPassableRows() { passable_known_.fill(false); }

  std::array<Color, kSize * kSize> pixels_;
  // Which pixels of a row are not the border colour, remembered between
  // fills: the repaint fills three times against the same border, and a fill
  // in another colour does not change what is border.
  std::array<RowMask, kSize> passable_{};
  std::array<bool, kSize> passable_known_{};
  Color passable_border_ = 0;
  Color pen_color_ = kBlack;
  PenStyle pen_style_ = PenStyle::Solid;
  Color brush_color_ = kWhite;
  std::int32_t pen_x_ = 0;
  std::int32_t pen_y_ = 0;
};

}  // namespace Unit1
