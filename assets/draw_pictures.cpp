// Draws every picture of the handset window into a folder.
//
// Regenerate the committed pictures from the top of the source tree with:
//   QT_QPA_PLATFORM=offscreen <build>/assets/draw_pictures assets
//       --contact-sheet assets/contact_sheet.png
//
// The output is byte-stable: BMPs come from our own writer, the JPEG from
// libjpeg with fixed settings, and text is drawn as unhinted glyph outlines
// read from the Liberation Sans Bold file (Debian's fonts-liberation2).

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include <jpeglib.h>

#include "game/keypad.h"

namespace {

// ---------------------------------------------------------------------------
// Colour arithmetic in doubles; pictures are composed per pixel where QPainter's
// gradients cannot follow the curved keypad rows.

struct Rgb {
  double r, g, b;
};

// Linear blend, a at t = 0 and b at t = 1. t is not clamped, so a t slightly outside [0, 1]
// extrapolates past the two colours; Channel brings the result back into range when the pixel is
// written.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}

double Clamp01(double t) {
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Eases from 0 at e0 to 1 at e1 with zero slope at both ends. e0 may be the larger one, which
// turns the ramp round: SmoothStep(140, 20, y) is 1 at y = 20, 0.5 at y = 80 and 0 at y = 140. The
// two edges must differ, since their distance is the divisor.
double SmoothStep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Rounds before clamping, so a blend that overshoots to 255.4 or drops to -3 still gives a valid
// byte. The colour arithmetic above relies on this and does no range checks of its own.
int Channel(double v) {
  const long r = std::lround(v);
  return r < 0 ? 0 : (r > 255 ? 255 : static_cast<int>(r));
}

QColor ToColor(Rgb c, int alpha = 255) {
  return QColor(Channel(c.r), Channel(c.g), Channel(c.b), alpha);
}

// A colour ramp over [0, 1] through evenly spaced stops.
Rgb Ramp(const std::vector<Rgb>& stops, double t) {
  // Needs at least two stops, because size() - 2 is unsigned and would wrap. With four stops, t =
  // 0.5 becomes 1.5, which is halfway between stops 1 and 2. At t = 1 the position is 3, and the
  // min keeps i at 2, so the last stop is reached with a fraction of 1 and nothing is read past
  // the end.
  t = Clamp01(t) * static_cast<double>(stops.size() - 1);
  const auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - static_cast<double>(i));
}

QImage Canvas(int width, int height, QColor ground) {
  // Shade reads and writes rows of this image as QRgb, so the format must have 32 bits per pixel.
  // Premultiplied and plain values are the same here as long as pixels are opaque, which Shade
  // keeps true by writing with qRgb.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(ground);
  return image;
}

// Antialiased coverage of a path, 0 to 255 per pixel.
QImage Coverage(const QPainterPath& path, QSize size) {
  // One byte per pixel, so a scan line can be indexed directly by x as the coverage value.
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(path, Qt::white);
  return mask;
}

// Fills a path with a colour computed per pixel centre, blended by coverage.
void Shade(QImage& dst, const QPainterPath& path, const std::function<Rgb(double, double)>& colour,
           double opacity = 1.0) {
  // The mask has the size of the whole picture, so the same x and y index both images. The fill is
  // antialiased here once, and the loop below does the blending itself.
  const QImage mask = Coverage(path, dst.size());
  // The box only saves time: pixels outside it have no coverage. It is widened by one pixel so
  // that thinly covered edge pixels are not missed, and clipped to the picture so that shapes
  // reaching over the border cause no access outside the rows. An empty path leaves a tiny box
  // with zero coverage and changes nothing.
  const QRect box =
      path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(dst.rect());
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const uchar* m = mask.constScanLine(y);
    auto* row = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) {
      if (m[x] == 0) continue;
      // Coverage and opacity multiply: a half covered pixel (128) at opacity 0.5 takes about a
      // quarter of the new colour and keeps three quarters of the old one.
      const double a = m[x] / 255.0 * opacity;
      // Path coordinates run along pixel corners, so the centre of pixel x lies at x + 0.5.
      // Sampling there keeps the gradients in line with the shapes they fill and symmetric about
      // half-pixel centres such as kCentreX.
      const Rgb c = colour(x + 0.5, y + 0.5);
      const QRgb d = row[x];
      row[x] = qRgb(Channel(c.r * a + qRed(d) * (1 - a)), Channel(c.g * a + qGreen(d) * (1 - a)),
                    Channel(c.b * a + qBlue(d) * (1 - a)));
    }
  }
}

void Fill(QImage& dst, const QPainterPath& path, Rgb colour, double opacity = 1.0) {
  Shade(
      dst, path, [colour](double, double) { return colour; }, opacity);
}

// Turns a line into a fillable shape that reaches width / 2 to both sides of the path. Strokes
// therefore go through the same coverage and blending code as fills.
QPainterPath Outline(const QPainterPath& path, double width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(Qt::RoundCap);
  return stroker.createStroke(path);
}

void Stroke(QImage& dst, const QPainterPath& path, double width, Rgb colour, double opacity = 1.0) {
  Fill(dst, Outline(path, width), colour, opacity);
}

// ---------------------------------------------------------------------------
// Text as glyph outlines.

// Glyph outlines straight from the Liberation 2 files, at a large size and
// scaled down: nothing depends on the machine's font set, its resolution or
// any hinting.
constexpr double kDesignPixels = 200;
// Both are set by LoadFonts and must be valid before anything is drawn: Text takes its outlines
// from the raw font, ReviewFont names the family for QPainter's own text on the contact sheet.
QRawFont g_sans_bold;
QString g_review_family;

// Needs the QGuiApplication to exist. The same file is loaded twice, once as a raw font and once
// into the application's font database. If the second load fails, the id is -1, the family list is
// empty and value(0) gives an empty string, which the return value reports as failure.
bool LoadFonts() {
  const QString file =
      QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
  g_sans_bold = QRawFont(file, kDesignPixels, QFont::PreferNoHinting);
  const int id = QFontDatabase::addApplicationFont(file);
  g_review_family = QFontDatabase::applicationFontFamilies(id).value(0);
  return g_sans_bold.isValid() && !g_review_family.isEmpty();
}

struct FontSpec {
  double pixels;
  double spacing = 0;  // extra pixels after each glyph
};

// Returns the outlines with the pen starting at x = 0 and the baseline at y = 0, so most ink has
// negative y. Callers move the path into place. An empty text gives an empty path, which the fill
// functions accept.
QPainterPath Text(const QString& text, const FontSpec& face) {
  const double k = face.pixels / kDesignPixels;
  const QList<quint32> glyphs = g_sans_bold.glyphIndexesForString(text);
  const QList<QPointF> advances =
      g_sans_bold.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
  QPainterPath path;
  double pen = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    path.addPath(g_sans_bold.pathForGlyph(glyphs[i]).translated(pen, 0));
    // The pen moves in design units, which are scaled by k at the end, so the spacing is divided
    // by k first. At 8.5 pixels k is 0.0425, and a spacing of 0.2 becomes about 4.7 units here and
    // 0.2 pixels again after the scaling.
    pen += advances[i].x() + face.spacing / k;
  }
  return QTransform::fromScale(k, k).map(path);
}

QFont ReviewFont(int pixels) {
  QFont font(g_review_family);
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

// The text's ink box centred on (cx, cy).
QPainterPath TextCentred(const QString& text, const FontSpec& font, double cx, double cy) {
  QPainterPath path = Text(text, font);
  // Centring uses the bounds of the ink and not the sum of the advances, so side bearings and the
  // extra spacing after the last glyph do not push the word off centre.
  const QRectF box = path.boundingRect();
  return path.translated(cx - box.center().x(), cy - box.center().y());
}

// ---------------------------------------------------------------------------
// Output formats.

void Put16(QByteArray& out, int v) {
  // BMP numbers are little-endian, low byte first. Shifting the bytes out one by one makes the
  // result independent of the byte order of the machine.
  out.append(static_cast<char>(v & 0xff));
  out.append(static_cast<char>((v >> 8) & 0xff));
}

void Put32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

// 24-bit uncompressed BMP, bottom-up, rows padded to four bytes.
QByteArray EncodeBmp(const QImage& image) {
  const int w = image.width();
  const int h = image.height();
  // Rounds the row length up to a multiple of four. A picture 205 pixels wide has 615 bytes of
  // colour per row, and (615 + 3) & ~3 gives 616, so one padding byte follows each row.
  const int stride = (w * 3 + 3) & ~3;
  const std::uint32_t data_size = static_cast<std::uint32_t>(stride * h);
  QByteArray out;
  out.append("BM");
  // File size: 14 bytes of file header, 40 bytes of info header, then the pixels. The same 54
  // appears again below as the offset of the pixel data, and 40 as the size of the info header.
  // There is no palette at 24 bits.
  Put32(out, 54 + data_size);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  // A positive height tells readers that the bottom row comes first, which is the order the loop
  // below writes. The sign and the loop direction must change together.
  Put32(out, static_cast<std::uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, data_size);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.pixel(x, y);
      // The format stores blue, green, red. Alpha is dropped, so transparency has to be carried by
      // a key colour in the picture.
      out.append(static_cast<char>(qBlue(c)));
      out.append(static_cast<char>(qGreen(c)));
      out.append(static_cast<char>(qRed(c)));
    }
    for (int pad = w * 3; pad < stride; ++pad) out.append('\0');
  }
  return out;
}

// Baseline JPEG, YCbCr with 2x2 luma sampling (libjpeg's defaults for RGB input).
QByteArray EncodeJpeg(const QImage& image, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard handler prints a message and ends the process on a fatal error, so
  // the calls below have no error checks.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the memory itself and enlarges it as needed.
  // The final address and length are in buffer and size only after jpeg_finish_compress, and the
  // buffer has to be freed by the caller.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width());
  cinfo.image_height = static_cast<JDIMENSION>(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Reads in_color_space, so that field must be set before this call. Everything set after it,
  // from the quality to the entropy coding, overrides the defaults and would be lost if the order
  // were swapped.
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation values to 8 bits, which keeps the file readable for baseline
  // decoders at low qualities as well.
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 2;
  cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
  cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  // The integer transform avoids floating-point differences between machines, and the fixed
  // Huffman tables avoid a second optimising pass. Both settings are part of what keeps the file's
  // bytes stable.
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(image.width()) * 3);
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own. The single
  // row buffer can be reused because libjpeg has taken the samples by the time the call returns.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      row[3 * x] = static_cast<unsigned char>(qRed(c));
      row[3 * x + 1] = static_cast<unsigned char>(qGreen(c));
      row[3 * x + 2] = static_cast<unsigned char>(qBlue(c));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Copies the bytes before the buffer goes away. jpeg_destroy_compress releases libjpeg's own
  // structures but not the memory handed out by jpeg_mem_dest, hence the separate free.
  QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// Replaces an existing file. False means that the file could not be opened or that fewer bytes
// were accepted than given; a write error returns -1 and so fails the comparison too.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------
// The handset.

constexpr int kHandsetWidth = 205;
constexpr int kHandsetHeight = 482;
constexpr QRect kScreen(40, 113, 125, 124);  // pure white, under the road view
// One row taller than kScreen at the top, three rows at the bottom and three columns on the right.
// DrawHandset paints this area dark and then kScreen white on top, so those strips stay dark in
// the picture.
constexpr QRect kRoadView(40, 112, 128, 128);
// Axis of symmetry of the handset: half of the 205 pixel width, and also the middle between
// kBodyLeft and kBodyRight. The key columns mirror each other about it, for example 102.5 - 21 =
// 184 - 102.5 = 81.5.
constexpr double kCentreX = 102.5;
// The window's own colour: edges are antialiased against it, since that is what
// shows where the white ground drops out.
constexpr Rgb kWindowColour{239, 239, 239};

// The keys lie where the window's hot areas and lit pictures are.
QRect ToRect(const Unit1::KeyRect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

// The pad's rows bend like a smile: outer keys sit higher than the middle one.
constexpr double kPadCurve = 0.0016;
constexpr std::array<double, 4> kRowMiddle = {353.0, 380.5, 408.0, 435.5};
constexpr std::array<double, 3> kColumnLeft = {21.0, 78.0, 134.0};
constexpr std::array<double, 3> kColumnRight = {71.0, 127.0, 184.0};
constexpr double kKeyHalfHeight = 10.5;
constexpr double kKeyCorner = 7.0;

// y grows downward, so subtracting lifts the outer keys. In row 0 the middle of the left column is
// at x = 46, which gives 353 - 0.0016 * 56.5 * 56.5, or about 347.9, some five pixels above the
// centre key.
double RowY(int row, double x) {
  return kRowMiddle[row] - kPadCurve * (x - kCentreX) * (x - kCentreX);
}
// Derivative of RowY, used to tilt the labels. At x = 46 it is 0.18, about ten degrees clockwise
// on screen, and on the right column it is the same with the opposite sign.
double RowSlope(double x) {
  return -2 * kPadCurve * (x - kCentreX);
}

// A rounded rectangle in (along the row, across it) coordinates, bent onto the
// row's curve.
QPainterPath KeyShape(int row, int column, double grow, double drop = 0) {
  // grow pushes the four sides outward and enlarges the corner radius by the same amount, so a
  // grown shape keeps an even border around the face. drop moves the whole outline down, or up
  // when negative.
  const double u0 = kColumnLeft[column] - grow;
  const double u1 = kColumnRight[column] + grow;
  const double v0 = -kKeyHalfHeight - grow;
  const double v1 = kKeyHalfHeight + grow;
  const double r = kKeyCorner + grow;
  std::vector<QPointF> local;
  // Appends nine points of a quarter circle, starting at the angle from and turning clockwise on
  // screen. The four corners are visited in that same direction below, so the points form one
  // outline without crossings.
  auto arc = [&](double cu, double cv, double from) {
    for (int i = 0; i <= 8; ++i) {
      const double a = (from + 90.0 * i / 8) * std::numbers::pi / 180;
      local.emplace_back(cu + r * std::cos(a), cv + r * std::sin(a));
    }
  };
  // The long edges need points in between, since only points get bent onto the curve. In the left
  // column the edge runs from 28 to 64, so n is 18 and 17 points are added; the end points already
  // come from the arcs. The short sides are vertical and stay straight, so they need none.
  auto edge = [&](double ua, double ub, double v) {
    const int n = std::max(2, static_cast<int>(std::abs(ub - ua) / 2));
    for (int i = 1; i < n; ++i) local.emplace_back(ua + (ub - ua) * i / n, v);
  };
  arc(u0 + r, v0 + r, 180);
  edge(u0 + r, u1 - r, v0);
  arc(u1 - r, v0 + r, 270);
  arc(u1 - r, v1 - r, 0);
  edge(u1 - r, u0 + r, v1);
  arc(u0 + r, v1 - r, 90);
  QPolygonF polygon;
  // Here the flat key is bent: each point is shifted by the curve's height at its own x. Vertical
  // sides stay vertical and the key keeps its height along the whole row.
  for (const QPointF& p : local) polygon << QPointF(p.x(), RowY(row, p.x()) + p.y() + drop);
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  return path;
}

// Local "across the key" coordinate: -1 at the top edge, +1 at the bottom.
double KeyAcross(int row, double x, double y) {
  return (y - RowY(row, x)) / kKeyHalfHeight;
}

const std::array<const char*, 12> kKeyDigit = {"1", "2", "3", "4", "5", "6",
                                               "7", "8", "9", "*", "0", "#"};
const std::array<const char*, 12> kKeyLetters = {"",     "abc", "def",  "ghi", "jkl", "mno",
                                                 "pqrs", "tuv", "wxyz", "",    "+",   ""};

void DrawKey(QImage& img, int row, int column, bool lit) {
  // Keys are numbered row by row, from 0 here and from 1 in DrawHandset and LitKeyPicture. Both
  // label tables use this index.
  const int index = row * 3 + column;
  const QPainterPath face = KeyShape(row, column, 0);
  // The groove the key sits in, darker below as if lit from above.
  Fill(img, KeyShape(row, column, 1.6, 0.8), Rgb{92, 96, 106}, 0.85);
  // Raised by 0.6, so this light shape reaches 1.4 pixels above the face and only 0.2 below it.
  // The dark groove under it reaches 2.4 below. The face covers the rest, leaving a bright line on
  // top and a shadow underneath.
  Fill(img, KeyShape(row, column, 0.8, -0.6), Rgb{236, 238, 242}, 0.5);
  const double u0 = kColumnLeft[column];
  const double u1 = kColumnRight[column];
  Shade(img, face, [&](double x, double y) {
    const double v = KeyAcross(row, x, y);
    // Distance from the key's middle, 0 at the centre and 1 at either end. Shading starts at 0.75:
    // in the left column, at x = 68, the distance is 0.88, SmoothStep gives 0.53, and about 19
    // percent of the edge colour is mixed in.
    const double ends = SmoothStep(0.75, 1.0, std::abs((x - (u0 + u1) / 2) / ((u1 - u0) / 2)));
    Rgb c = lit ? Ramp({{214, 234, 255}, {178, 212, 250}, {140, 186, 242}, {112, 160, 228}},
                       (v + 1) / 2)
                : Ramp({{250, 250, 252}, {230, 232, 237}, {205, 209, 217}, {172, 177, 188}},
                       (v + 1) / 2);
    c = Mix(c, lit ? Rgb{96, 142, 214} : Rgb{160, 165, 176}, 0.35 * ends);
    // A soft specular band across the upper third gives the key its dome.
    c = Mix(c, Rgb{254, 254, 254}, 0.45 * std::exp(-std::pow((v + 0.45) / 0.22, 2)));
    return c;
  });
  Stroke(img, face, 0.9, lit ? Rgb{70, 116, 196} : Rgb{122, 127, 138}, 0.9);

  // Digit and letters follow the row's tilt at the key's middle.
  const double mid = (u0 + u1) / 2;
  const double cy = RowY(row, mid);
  const QString digit = QString::fromLatin1(kKeyDigit[index]);
  const QString letters = QString::fromLatin1(kKeyLetters[index]);
  const double digit_size = (digit == "*") ? 23 : (digit == "#" ? 15 : 14);
  QPainterPath digit_path = Text(digit, FontSpec{digit_size});
  QPainterPath letter_path = Text(letters, FontSpec{8.5, 0.2});
  const QRectF db = digit_path.boundingRect();
  const QRectF lb = letter_path.boundingRect();
  // Keys without letters get no gap and no letter width, so their digit is centred alone instead
  // of being shifted left.
  const double gap = letters.isEmpty() ? 0 : 3;
  const double total = db.width() + gap + (letters.isEmpty() ? 0 : lb.width());
  const double left = mid - total / 2;
  // Digit cap height centred on the key; letters share its baseline.
  const double baseline = cy + 5.0;
  // The asterisk sits high above the baseline in the font, so it is placed by the centre of its
  // ink. The other digits stand on the common baseline.
  if (digit == "*") {
    digit_path.translate(left - db.left(), cy - db.center().y() + 1.5);
  } else {
    digit_path.translate(left - db.left(), baseline);
  }
  letter_path.translate(left + db.width() + gap - lb.left(), baseline);
  QPainterPath ink = digit_path;
  ink.addPath(letter_path);
  // Replaces the ink laid out above, because the digit has to move left to make room for the mark.
  // The mark is drawn from the centre of its first ring, so the extra 1.7, the ring's radius,
  // brings that ring's left side to 3 pixels after the digit.
  if (index == 0) {
    // Voicemail mark beside the 1.
    QPainterPath mark;
    mark.addEllipse(QPointF(0, 0), 1.7, 1.7);
    mark.addEllipse(QPointF(5.5, 0), 1.7, 1.7);
    QPainterPath bar;
    bar.moveTo(0, 1.7);
    bar.lineTo(5.5, 1.7);
    QPainterPath rings = Outline(mark, 1.1);
    rings.addPath(Outline(bar, 1.1));
    const QPainterPath one = Text(digit, FontSpec{digit_size});
    const double w = one.boundingRect().width() + 3 + 7.2;
    ink = one.translated(mid - w / 2 - one.boundingRect().left(), baseline);
    ink.addPath(rings.translated(mid - w / 2 + one.boundingRect().width() + 3 + 1.7, baseline - 3));
  }
  // Qt applies the last call first: the key's middle goes to the origin, is rotated there, and is
  // moved back. Without the two translations the label would swing around the corner of the
  // picture.
  QTransform tilt;
  tilt.translate(mid, cy);
  tilt.rotateRadians(std::atan(RowSlope(mid)));
  tilt.translate(-mid, -cy);
  ink = tilt.map(ink);
  // The copy drawn first and slightly lower makes the label look raised on a lit key and engraved
  // on an unlit one. The white of the lit label ends up as 254, since DrawHandset reserves pure
  // white for the ground.
  if (lit) {
    Fill(img, ink.translated(0, 0.6), Rgb{60, 110, 190}, 0.5);
    Fill(img, ink, Rgb{255, 255, 255});
  } else {
    Fill(img, ink.translated(0, 0.7), Rgb{254, 254, 254}, 0.6);
    Fill(img, ink, Rgb{24, 70, 180});
  }
}

constexpr double kBodyLeft = 6.5, kBodyRight = 198.5, kBodyTop = 3.5, kBodyBottom = 475.5;

// A positive inset moves the outline inward, which is how the highlight inside the rim is drawn.
// The path goes down the right side and back up the left with mirrored control points, so a change
// on one side needs its twin on the other.
QPainterPath BodyShape(double inset) {
  // Slightly narrower at the head than at the pad, with large corner radii.
  const double l = kBodyLeft + inset, r = kBodyRight - inset;
  const double t = kBodyTop + inset, b = kBodyBottom - inset;
  // Applied to the head only. With no inset the shell spans 8.5 to 196.5 at the head and widens to
  // 6.5 to 198.5 from y = 320 down.
  const double waist = 2.0;
  QPainterPath path;
  path.moveTo(kCentreX, t);
  path.cubicTo(r - 30, t, r - waist, t + 4, r - waist, t + 34);
  path.cubicTo(r - waist, t + 150, r, 250, r, 320);
  path.lineTo(r, b - 40);
  path.cubicTo(r, b - 8, r - 16, b, r - 50, b);
  path.lineTo(l + 50, b);
  path.cubicTo(l + 16, b, l, b - 8, l, b - 40);
  path.lineTo(l, 320);
  path.cubicTo(l, 250, l + waist, t + 150, l + waist, t + 34);
  path.cubicTo(l + waist, t + 4, l + 30, t, kCentreX, t);
  path.closeSubpath();
  return path;
}

// The black front: follows the body's head, ends in a curve that echoes the pad.
double FasciaBottom(double x) {
  // Uses the same curve as RowY, so the distance to the first key row is the same at every x: the
  // top edges of the keys lie at 342.5 in the middle, 16.5 below the 326 here.
  return 326.0 - kPadCurve * (x - kCentreX) * (x - kCentreX);
}

// A negative inset enlarges the shape; DrawHandset uses that to lay the seam under the front.
QPainterPath FasciaShape(double inset) {
  const double l = 12.5 + inset, r = 192.5 - inset, t = 10.0 + inset;
  const double corner = 9;
  QPainterPath path;
  path.moveTo(kCentreX, t);
  path.cubicTo(r - 26, t, r, t + 3, r, t + 28);
  path.lineTo(r, FasciaBottom(r) - inset - corner);
  path.quadTo(r, FasciaBottom(r) - inset, r - corner, FasciaBottom(r - corner) - inset);
  // Follows the curve from right to left in steps of three pixels. With no inset it runs from
  // 180.5 to 24.5 and stops short of the left corner; the line after it then ends exactly where
  // that corner begins, whatever remainder the steps leave.
  for (double x = r - corner - 3; x > l + corner; x -= 3) path.lineTo(x, FasciaBottom(x) - inset);
  path.lineTo(l + corner, FasciaBottom(l + corner) - inset);
  path.quadTo(l, FasciaBottom(l) - inset, l, FasciaBottom(l) - inset - corner);
  path.lineTo(l, t + 28);
  path.cubicTo(l, t + 3, l + 26, t, kCentreX, t);
  path.closeSubpath();
  return path;
}

QPainterPath Capsule(QPointF centre, double length, double height, double degrees) {
  QPainterPath path;
  // A corner radius of half the height turns the short ends into semicircles. The shape is built
  // around the origin so that the rotation below turns it about its own centre.
  path.addRoundedRect(QRectF(-length / 2, -height / 2, length, height), height / 2, height / 2);
  QTransform t;
  t.translate(centre.x(), centre.y());
  t.rotate(degrees);
  return t.map(path);
}

QPainterPath Transformed(const QPainterPath& path, QPointF at, double degrees, double scale = 1) {
  // The calls take effect in reverse order: scale, rotate, then move. at is therefore in picture
  // pixels and is not affected by the scale or the angle.
  QTransform t;
  t.translate(at.x(), at.y());
  t.rotate(degrees);
  t.scale(scale, scale);
  return t.map(path);
}

// A handset receiver, drawn around the origin about 12 px wide: a bowed
// handle with the ear and mouth pieces at its ends.
QPainterPath ReceiverGlyph() {
  QPainterPath handle;
  handle.moveTo(-4.4, 0.2);
  handle.cubicTo(-2.4, -3.0, 2.4, -3.0, 4.4, 0.2);
  QPainterPath glyph = Outline(handle, 1.9);
  for (int side : {-1, 1}) {
    QPainterPath piece;
    piece.addRoundedRect(QRectF(-2.3, -1.6, 4.6, 3.2), 1.3, 1.3);
    glyph.addPath(Transformed(piece, QPointF(side * 4.5, 1.4), side * 30.0));
  }
  // Merges the handle and the two overlapping end pieces into one outline, so the glyph is filled
  // as a single shape.
  return glyph.simplified();
}

void DrawCallKey(QImage& img, QPointF centre, double degrees, Rgb light, Rgb dark, bool end) {
  const QPainterPath key = Capsule(centre, 38, 14, degrees);
  Fill(img, Capsule(centre + QPointF(0, 0.9), 40.5, 16.5, degrees), Rgb{0, 0, 0}, 0.9);
  // The gradient runs down the screen and not across the tilted key. At 12 degrees the capsule
  // reaches about 9.5 pixels from its centre, a little beyond these limits, and Ramp clamps the
  // remainder to its end colours.
  const double top = centre.y() - 9, bottom = centre.y() + 9;
  Shade(img, key, [&](double, double y) {
    const double t = (y - top) / (bottom - top);
    Rgb c = Ramp({Mix(light, Rgb{254, 254, 254}, 0.35), light, dark, Scale(dark, 0.75)}, t);
    return Mix(c, Rgb{254, 254, 254}, 0.35 * std::exp(-std::pow((t - 0.3) / 0.12, 2)));
  });
  Stroke(img, key, 0.8, Scale(dark, 0.55), 0.9);
  // Receiver lifted on the call key, hung up on the end key.
  const QPainterPath glyph =
      end ? Transformed(ReceiverGlyph(), centre + QPointF(0, 0.2), degrees, 1.1)
          : Transformed(ReceiverGlyph(), centre + QPointF(0, 0.2), degrees - 40, 1.1);
  Fill(img, glyph.translated(0, 0.6), Scale(dark, 0.6), 0.6);
  Fill(img, glyph, Rgb{244, 248, 244});
}

void DrawSoftKey(QImage& img, QPointF centre, double degrees) {
  const QPainterPath key = Capsule(centre, 34, 10, degrees);
  Fill(img, Capsule(centre + QPointF(0, 0.8), 36.5, 12.5, degrees), Rgb{0, 0, 0}, 0.9);
  const double top = centre.y() - 7, bottom = centre.y() + 7;
  Shade(img, key, [&](double, double y) {
    const double t = (y - top) / (bottom - top);
    return Ramp({{236, 238, 242}, {196, 200, 208}, {140, 145, 156}, {98, 102, 112}}, t);
  });
  Stroke(img, key, 0.8, Rgb{52, 55, 62}, 0.9);
  QPainterPath dash;
  dash.moveTo(-6, 0);
  dash.lineTo(6, 0);
  Fill(img, Transformed(Outline(dash, 1.6), centre, degrees), Rgb{60, 64, 74}, 0.85);
}

void DrawNavigationKey(QImage& img, QPointF c) {
  QPainterPath well;
  well.addEllipse(c, 23.5, 23.5);
  Fill(img, well, Rgb{0, 0, 0});
  QPainterPath ring;
  ring.addEllipse(c, 21.5, 21.5);
  Shade(img, ring, [&](double x, double y) {
    // Brushed-metal dish lit from the upper left.
    const double dx = x - c.x(), dy = y - c.y();
    const double r = std::hypot(dx, dy) / 21.5;
    // Positive toward the upper left, negative toward the lower right. Near the rim 0.5 + 0.45 *
    // light can leave [0, 1], where Ramp holds its first or last colour.
    const double light = (-dx - 1.6 * dy) / 21.5;
    Rgb base = Ramp({{120, 124, 134}, {176, 180, 190}, {226, 229, 235}, {248, 249, 251}},
                    0.5 + 0.45 * light);
    const double angle = std::atan2(dy, dx);
    // cos(4 * angle) peaks to the right, below, to the left and above, and the factor r fades the
    // effect out at the centre. This gives four soft rays, at most 24 percent strong at the rim.
    base = Mix(base, Rgb{250, 250, 252}, 0.12 * (1 + std::cos(4 * angle)) * r);
    return Mix(base, Rgb{80, 84, 94}, SmoothStep(0.88, 1.0, r) * 0.6);
  });
  Stroke(img, ring, 0.8, Rgb{40, 42, 48}, 0.9);
  // Direction marks.
  for (int i = 0; i < 4; ++i) {
    QPainterPath arrow;
    arrow.moveTo(0, -18.5);
    arrow.lineTo(3.4, -14.6);
    arrow.lineTo(-3.4, -14.6);
    arrow.closeSubpath();
    // The arrow is drawn pointing up and turned in quarter steps about the centre, so one shape
    // serves the four directions.
    const QPainterPath a = Transformed(arrow, c, 90.0 * i);
    Fill(img, a.translated(0, 0.6), Rgb{254, 254, 254}, 0.5);
    Fill(img, a, Rgb{70, 74, 84});
  }
  QPainterPath hub_shadow;
  hub_shadow.addEllipse(c + QPointF(0, 0.8), 10, 10);
  Fill(img, hub_shadow, Rgb{60, 63, 70}, 0.8);
  QPainterPath hub;
  hub.addEllipse(c, 9, 9);
  Shade(img, hub, [&](double x, double y) {
    const double dx = x - c.x(), dy = y - c.y();
    // This value grows toward the lower right, and the ramp under it runs from light to dark, so
    // the hub is lit from the same side as the ring.
    const double light = Clamp01(0.5 + (dx + 1.3 * dy) / 20);
    Rgb base = Ramp({{236, 238, 242}, {190, 194, 202}, {150, 154, 164}}, light);
    return Mix(base, Rgb{254, 254, 254},
               0.6 * std::exp(-(std::pow(dx + 3, 2) + std::pow(dy + 4, 2)) / 10));
  });
  Stroke(img, hub, 0.8, Rgb{96, 100, 110}, 0.9);
}

void DrawEmblem(QImage& img, QPointF c) {
  // A stooping falcon: two swept wings over a diamond, inside a ring.
  QPainterPath ring;
  ring.addEllipse(c, 11.5, 11.5);
  const QPainterPath band = Outline(ring, 1.8);
  Shade(img, band, [&](double, double y) {
    return Ramp({{236, 238, 242}, {150, 155, 166}, {210, 214, 222}}, (y - c.y() + 12) / 24);
  });
  QPainterPath wing;
  wing.moveTo(0, 1.5);
  wing.cubicTo(-3, -2, -7, -4.5, -9.5, -3.5);
  wing.cubicTo(-7, -1, -4, 2.5, 0, 5.5);
  wing.cubicTo(4, 2.5, 7, -1, 9.5, -3.5);
  wing.cubicTo(7, -4.5, 3, -2, 0, 1.5);
  wing.closeSubpath();
  QPainterPath diamond;
  diamond.moveTo(0, -7.5);
  diamond.lineTo(2.4, -3.6);
  diamond.lineTo(0, -0.8);
  diamond.lineTo(-2.4, -3.6);
  diamond.closeSubpath();
  // Wings and diamond are joined before shading so that one gradient runs through both. They span
  // from 7 above to 6 below the centre, which maps to about 0.07 to 0.93 on the ramp.
  QPainterPath mark = wing.translated(c + QPointF(0, 0.5));
  mark.addPath(diamond.translated(c + QPointF(0, 0.5)));
  Shade(img, mark, [&](double, double y) {
    return Ramp({{250, 250, 252}, {176, 196, 226}, {120, 138, 170}}, (y - c.y() + 8) / 15);
  });
}

// lit_key counts from 1, and 0 lights none. The drawing uses no random state, so two calls differ
// only through the lit key; LitKeyPicture depends on that when it compares them. Parts are painted
// back to front, and the white ground and screen have to come last.
QImage DrawHandset(int lit_key) {
  QImage img = Canvas(kHandsetWidth, kHandsetHeight, ToColor(kWindowColour));
  const QPainterPath body = BodyShape(0);

  // Silver shell: a brushed horizontal profile, darker toward the foot.
  Shade(img, body, [](double x, double y) {
    const double t = (x - kBodyLeft) / (kBodyRight - kBodyLeft);
    Rgb c = Ramp({{104, 108, 118},
                  {172, 176, 186},
                  {218, 221, 228},
                  {232, 234, 239},
                  {214, 217, 224},
                  {206, 209, 216},
                  {226, 228, 234},
                  {200, 203, 211},
                  {150, 154, 164},
                  {96, 100, 110}},
                 t);
    c = Mix(c, Rgb{150, 154, 164}, 0.25 * SmoothStep(380, 476, y));
    // Fine vertical brushing.
    const double grain = std::sin(x * 12.9898 + std::floor(x) * 78.233) * 43758.5453;
    return Mix(c, Scale(c, 0.96), grain - std::floor(grain));
  });
  Stroke(img, BodyShape(1.2), 0.8, Rgb{254, 254, 254}, 0.55);
  Stroke(img, body, 1.0, Rgb{58, 60, 66});

  // The black front and its seam with the shell.
  Fill(img, FasciaShape(-1.2), Rgb{120, 124, 134}, 0.9);
  // The seam is made of nested fills, largest first: 1.2 pixels beyond the front, then 0.4, then
  // the front itself. Reversing the order would cover the front.
  Fill(img, FasciaShape(-0.4), Rgb{30, 31, 35});
  const QPainterPath fascia = FasciaShape(0);
  Shade(img, fascia, [](double x, double y) {
    Rgb c = Mix(Rgb{34, 35, 40}, Rgb{12, 12, 15}, Clamp01((y - 10) / 310));
    // Gloss: a broad diagonal sheen across the head.
    const double d = (y - 40) + 0.5 * (x - 40);
    return Mix(c, Rgb{120, 124, 136},
               0.22 * std::exp(-std::pow(d / 28, 2)) * SmoothStep(140, 20, y));
  });
  // Catch-light just inside the rim.
  Stroke(img, FasciaShape(1.0), 0.7, Rgb{110, 114, 126}, 0.45);

  // Earpiece.
  QPainterPath ear;
  ear.addRoundedRect(QRectF(kCentreX - 18, 20, 36, 5), 2.5, 2.5);
  Fill(img, ear.translated(0, 0.8), Rgb{110, 114, 124}, 0.7);
  Fill(img, ear, Rgb{4, 4, 6});
  for (int i = 0; i < 7; ++i) {
    QPainterPath slot;
    slot.addRoundedRect(QRectF(kCentreX - 15 + i * 4.4, 21.6, 3.0, 1.8), 0.9, 0.9);
    Fill(img, slot, Rgb{52, 54, 62}, 0.9);
  }

  DrawEmblem(img, QPointF(kCentreX, 51));
  {
    const QPainterPath word = TextCentred("ORVENTA", FontSpec{12.5, 2.2}, kCentreX, 80);
    Fill(img, word.translated(0, 0.8), Rgb{0, 0, 0}, 0.8);
    Shade(img, word, [](double, double y) {
      return Ramp({{250, 250, 252}, {206, 210, 218}, {150, 155, 166}}, (y - 75) / 10);
    });
  }

  // Screen: glass surround, a thin dark bezel, and the white area the road
  // view is drawn over.
  QPainterPath glass;
  glass.addRoundedRect(QRectF(27.5, 99.5, 150, 152), 9, 9);
  Stroke(img, glass, 2.2, Rgb{82, 86, 96});
  Shade(img, glass, [](double x, double y) {
    Rgb c = Mix(Rgb{40, 44, 54}, Rgb{14, 16, 22}, Clamp01((y - 100) / 150));
    const double d = (y - 100) - 0.9 * (x - 28);
    return Mix(c, Rgb{92, 100, 118}, 0.35 * std::exp(-std::pow((d + 10) / 16, 2)));
  });
  QPainterPath bezel;
  bezel.addRoundedRect(QRectF(36.5, 108.5, 135, 135), 2, 2);
  Fill(img, bezel, Rgb{74, 78, 88});
  QPainterPath well;
  well.addRect(QRectF(37.5, 109.5, 133, 133));
  Fill(img, well, Rgb{10, 11, 14});
  {
    // The inner scope ends the painter before the following functions write to the same image's
    // scan lines directly.
    QPainter p(&img);
    p.fillRect(kRoadView, QColor(22, 24, 28));
  }

  // Navigation cluster.
  DrawSoftKey(img, QPointF(46, 264), 8);
  DrawSoftKey(img, QPointF(159, 264), -8);
  DrawCallKey(img, QPointF(43, 295), 12, Rgb{86, 196, 96}, Rgb{20, 112, 40}, false);
  DrawCallKey(img, QPointF(162, 295), -12, Rgb{232, 82, 72}, Rgb{150, 20, 20}, true);
  DrawNavigationKey(img, QPointF(kCentreX, 281));

  // The pad.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Turns row and column into the number printed order uses: row 1, column 1 is key 5.
      DrawKey(img, row, column, row * 3 + column + 1 == lit_key);
    }
  }

  // Model label and microphone.
  {
    const QPainterPath label = TextCentred("VX-320", FontSpec{8.5, 1.0}, kCentreX, 460);
    Fill(img, label.translated(0, 0.7), Rgb{254, 254, 254}, 0.7);
    Fill(img, label, Rgb{78, 82, 92});
    QPainterPath mic;
    mic.addEllipse(QPointF(kCentreX, 469), 1.4, 1.4);
    Fill(img, mic.translated(0, 0.5), Rgb{254, 254, 254}, 0.6);
    Fill(img, mic, Rgb{40, 42, 48});
  }

  // Ground outside the shell is pure white; pure white inside it would drop
  // out too, so it is held one step below.
  const QImage inside = Coverage(body, img.size());
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const uchar* m = inside.constScanLine(y);
    for (int x = 0; x < img.width(); ++x) {
      // Zero coverage is the test for ground. Partly covered edge pixels count as inside and keep
      // their blend with the window colour, while the half of the outline stroke that lies outside
      // the shell is cut off here.
      if (m[x] == 0) {
        row[x] = qRgb(255, 255, 255);
      } else if ((row[x] & 0xffffff) == 0xffffff) {
        row[x] = qRgb(254, 254, 254);
      }
    }
  }
  {
    QPainter p(&img);
    // Has to follow the loop above, which would otherwise lower this white to 254 and stop the
    // screen from dropping out.
    p.fillRect(kScreen, Qt::white);
  }
  return img;
}

// The lit key over its own rectangle of the handset. Outside the hot area the
// pixels are the handset's, so showing the picture changes only the key.
std::optional<QImage> LitKeyPicture(const QImage& handset, int key) {
  // Draws the complete handset again with one key lit and finds the key's pixels by comparison, so
  // the picture cannot disagree with the handset around it. key counts from 1. Failure is returned
  // as an empty optional.
  const QImage lit = DrawHandset(key);
  const QRect rect = ToRect(Unit1::kLitPictureRect[key - 1]);
  const QRect hot = ToRect(Unit1::kHotAreaRect[key - 1]);
  QImage out = handset.copy(rect);
  bool changed = false;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (lit.pixel(x, y) == handset.pixel(x, y)) continue;
      // Stops at the first changed pixel that lies in the picture but outside the hot area. This
      // guards the key geometry above against drifting away from the rectangles of the keypad
      // header.
      if (!hot.contains(x, y)) {
        std::fprintf(stderr, "key %d: lit face leaks out of its hot area at %d,%d\n", key, x, y);
        return std::nullopt;
      }
      out.setPixel(x - rect.left(), y - rect.top(), lit.pixel(x, y));
      changed = true;
    }
  }
  // No difference at all means that the rectangle does not cover the key, so this counts as an
  // error as well.
  if (!changed) return std::nullopt;
  // The bottom-left pixel drops out, so it gets a colour of its own.
  std::set<QRgb> used;
  for (int y = 0; y < out.height(); ++y) {
    // Alpha is forced to opaque so that the stored values compare equal to the candidates made
    // with qRgb.
    for (int x = 0; x < out.width(); ++x) used.insert(out.pixel(x, y) | 0xff000000);
  }
  const QRgb base = out.pixel(0, out.height() - 1);
  // Tries close neighbours of the corner colour. The low three bits of step flip bits in red, the
  // next three in green, the top two in blue: step 1 changes red by 1, step 9 red and green by 1,
  // step 64 blue by 1. The base colour is in use already, hence the start at 1. XOR on low bits
  // cannot leave the byte range.
  for (int step = 1; step < 256; ++step) {
    const QRgb candidate =
        qRgb(qRed(base) ^ (step & 7), qGreen(base) ^ ((step >> 3) & 7), qBlue(base) ^ (step >> 6));
    // A colour that occurs nowhere else in the picture makes the corner pixel the only one that
    // drops out.
    if (!used.contains(candidate)) {
      out.setPixel(0, out.height() - 1, candidate);
      return out;
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The car, from behind.

constexpr Rgb kCarGround{153, 153, 153};

// turn: 0 straight, 1 turned so that its left flank shows (the right-turned
// view is the mirror image; the car is symmetric).
QImage DrawCar(int turn) {
  QImage img = Canvas(64, 42, ToColor(kCarGround));
  // The rear face is squeezed and shifted when the flank shows.
  const double squeeze = turn ? 0.84 : 1.0;
  const double shift = turn ? 8.5 : 0.0;
  auto X = [&](double x) { return shift + x * squeeze; };
  auto Map = [&](const QPainterPath& p) {
    QTransform t;
    t.translate(shift, 0);
    t.scale(squeeze, 1);
    return t.map(p);
  };

  // Shadow on the road.
  QPainterPath shadow;
  shadow.addRoundedRect(QRectF(X(3) - (turn ? 4 : 0), 35.5, X(61) - X(3) + (turn ? 4 : 0), 4.5), 2,
                        2);
  Fill(img, shadow, Rgb{60, 60, 64}, 0.55);

  Rgb blue_light{92, 152, 246};
  Rgb blue{36, 92, 212};
  Rgb blue_dark{14, 38, 120};
  Rgb outline{8, 12, 34};

  // Collects the parts that make up the car's outer shape. It serves twice at the end: for the
  // dark outline and for telling car pixels from ground. A new part that sticks out of the body
  // has to be added here too.
  QPainterPath silhouette;

  if (turn) {
    // Left flank, receding toward the front: lit along the shoulder, dark at
    // the sill.
    QPainterPath flank;
    flank.moveTo(X(5), 17.4);
    flank.lineTo(1.6, 15.6);
    flank.quadTo(0.6, 22, 1.2, 29.2);
    flank.lineTo(X(5), 33.8);
    flank.closeSubpath();
    Shade(img, flank, [&](double x, double y) {
      // Height of the sloping shoulder line at this x, so that the highlight follows the slope
      // instead of lying level across the flank.
      const double top = 15.6 + (17.4 - 15.6) * (x - 1.6) / (X(5) - 1.6);
      const double t = (y - top) / 15;
      Rgb c = Ramp({Mix(blue_light, Rgb{200, 222, 254}, 0.3), blue, Mix(blue, blue_dark, 0.5),
                    Scale(blue_dark, 0.7)},
                   t);
      return Mix(c, blue_dark, 0.3 * Clamp01((X(5) - x) / 10));
    });
    silhouette.addPath(flank);
    QPainterPath shoulder;
    shoulder.moveTo(X(5) - 0.5, 18.6);
    shoulder.lineTo(2.0, 16.9);
    Stroke(img, shoulder, 0.7, Rgb{170, 204, 255}, 0.8);
    // Roof side and its window.
    QPainterPath side;
    // The points given through X repeat the left edge of the cabin drawn further down, so both
    // surfaces meet there. Moving the cabin means moving these as well.
    side.moveTo(X(12), 17.0);
    side.lineTo(X(18), 7.2);
    side.quadTo(X(19), 5.6, X(21), 5.6);
    side.lineTo(X(13), 5.3);
    side.lineTo(2.2, 15.0);
    side.closeSubpath();
    Shade(img, side, [&](double, double y) { return Mix(blue, blue_dark, (y - 6) / 10); });
    silhouette.addPath(side);
    QPainterPath side_glass;
    side_glass.moveTo(X(12) - 1.8, 15.8);
    side_glass.lineTo(X(18) - 1.0, 7.6);
    side_glass.lineTo(X(13) - 0.6, 6.7);
    side_glass.lineTo(4.6, 14.6);
    side_glass.closeSubpath();
    Shade(img, side_glass, [&](double x, double y) {
      Rgb c = Mix(Rgb{120, 150, 200}, Rgb{24, 32, 56}, Clamp01((y - 7) / 8));
      const double d = (x - 6) + 1.2 * (y - 8);
      return Mix(c, Rgb{200, 220, 250}, 0.35 * std::exp(-std::pow((d - 6) / 1.6, 2)));
    });
    // Wheels: the front one mostly hidden, the rear one seen from its side.
    QPainterPath front_wheel;
    // The order matters from here: front wheel, dark arch, rear wheel, rim, hub. The arch is
    // slightly larger than the rear wheel and remains visible as a dark ring around it.
    front_wheel.addRoundedRect(QRectF(1.2, 24.0, 3.4, 7.5), 1.5, 1.5);
    Fill(img, front_wheel, Rgb{16, 16, 18});
    silhouette.addPath(front_wheel);
    QPainterPath arch;
    arch.addEllipse(QPointF(X(5) - 3.4, 32.2), 4.3, 7.4);
    Fill(img, arch, Rgb{8, 8, 12});
    QPainterPath rear_wheel;
    rear_wheel.addEllipse(QPointF(X(5) - 3.4, 32.8), 3.6, 6.7);
    Fill(img, rear_wheel, Rgb{22, 22, 26});
    silhouette.addPath(rear_wheel);
    QPainterPath rim;
    rim.addEllipse(QPointF(X(5) - 3.2, 32.8), 2.2, 4.4);
    Shade(img, rim, [](double, double y) {
      return Ramp({{220, 224, 232}, {160, 165, 176}, {96, 100, 110}}, (y - 28.4) / 8.8);
    });
    QPainterPath hub;
    hub.addEllipse(QPointF(X(5) - 3.2, 32.8), 0.8, 1.4);
    Fill(img, hub, Rgb{50, 52, 58});
  }

  // Tyres.
  QPainterPath tyres;
  // The tyres reach down to 39.5, just above the two bottom rows that are reset to ground later.
  // The rear panel is painted over their upper part.
  tyres.addRoundedRect(QRectF(5, 26, 11.5, 13.5), 2.2, 2.2);
  tyres.addRoundedRect(QRectF(47.5, 26, 11.5, 13.5), 2.2, 2.2);
  tyres = Map(tyres);
  Fill(img, tyres, Rgb{16, 16, 18});
  for (double y = 28; y < 39; y += 2.2) {
    QPainterPath tread;
    tread.moveTo(X(6.5), y);
    tread.lineTo(X(15), y);
    tread.moveTo(X(49), y);
    tread.lineTo(X(57.5), y);
    Stroke(img, tread, 0.6, Rgb{48, 48, 52}, 0.8);
  }
  silhouette.addPath(tyres);

  // Cabin and rear window.
  QPainterPath cabin;
  cabin.moveTo(12, 17);
  cabin.lineTo(18, 7.2);
  cabin.quadTo(19, 5.6, 21, 5.6);
  cabin.lineTo(43, 5.6);
  cabin.quadTo(45, 5.6, 46, 7.2);
  cabin.lineTo(52, 17);
  cabin.closeSubpath();
  cabin = Map(cabin);
  Shade(img, cabin, [&](double, double y) {
    return Ramp({blue_light, blue, Scale(blue, 0.85)}, (y - 5) / 12);
  });
  silhouette.addPath(cabin);
  QPainterPath window;
  window.moveTo(16, 16);
  window.lineTo(20.6, 8.2);
  window.lineTo(43.4, 8.2);
  window.lineTo(48, 16);
  window.closeSubpath();
  window = Map(window);
  Shade(img, window, [&](double x, double y) {
    Rgb c = Mix(Rgb{66, 84, 118}, Rgb{14, 18, 32}, (y - 8) / 8);
    const double d = (x - X(20)) - 1.4 * (y - 8);
    return Mix(c, Rgb{160, 180, 210}, 0.45 * std::exp(-std::pow((d - 5) / 2.2, 2)));
  });

  // Rear panel.
  QPainterPath panel;
  panel.moveTo(4, 22);
  panel.quadTo(4.5, 16.8, 9, 16.2);
  panel.lineTo(55, 16.2);
  panel.quadTo(59.5, 16.8, 60, 22);
  panel.lineTo(60, 29.5);
  panel.quadTo(60, 34.2, 55.5, 34.2);
  panel.lineTo(8.5, 34.2);
  panel.quadTo(4, 34.2, 4, 29.5);
  panel.closeSubpath();
  panel = Map(panel);
  Shade(img, panel, [&](double, double y) {
    Rgb c = Ramp({blue_light, blue, blue, blue_dark}, (y - 16) / 19.5);
    return Mix(c, Rgb{200, 222, 254}, 0.5 * std::exp(-std::pow((y - 17.6) / 1.0, 2)));
  });
  silhouette.addPath(panel);

  // Tail lights with a dark band between them.
  QPainterPath band;
  band.addRect(QRectF(22, 20, 20, 4));
  Fill(img, Map(band), Rgb{30, 10, 14});
  for (int side = 0; side < 2; ++side) {
    QPainterPath light;
    // The lamps mirror each other about x = 32: 7 to 22 and 42 to 57. The inner lower corner is
    // pulled back by 2.5, to 19.5 on the left and 44.5 on the right.
    const double x0 = side ? 42 : 7, x1 = side ? 57 : 22;
    // Each lamp tapers toward the badge.
    light.moveTo(x0, 19.2);
    light.lineTo(x1, 19.2);
    light.lineTo(side ? x1 : x1 - 2.5, 24.8);
    light.lineTo(side ? x0 + 2.5 : x0, 24.8);
    light.closeSubpath();
    light = Map(light);
    Shade(img, light, [](double, double y) {
      return Ramp({{255, 150, 130}, {240, 40, 30}, {150, 6, 10}}, (y - 19) / 6);
    });
    Stroke(img, light, 0.6, Rgb{70, 0, 6}, 0.9);
    QPainterPath core;
    core.addRoundedRect(QRectF(side ? x1 - 6.5 : x0 + 1.5, 20.6, 5, 1.8), 0.9, 0.9);
    Fill(img, Map(core), Rgb{255, 214, 190}, 0.9);
  }
  QPainterPath badge;
  badge.addEllipse(QPointF(32, 22), 1.6, 1.3);
  Fill(img, Map(badge), Rgb{210, 214, 222});

  // Plate, diffuser and exhausts.
  QPainterPath plate;
  plate.addRoundedRect(QRectF(25, 26, 14, 5.5), 0.8, 0.8);
  Fill(img, Map(plate), Rgb{236, 234, 220});
  Stroke(img, Map(plate), 0.6, Rgb{40, 40, 46});
  for (int i = 0; i < 4; ++i) {
    QPainterPath ch;
    ch.addRect(QRectF(27.2 + i * 2.6, 27.6, 1.3, 2.4));
    Fill(img, Map(ch), Rgb{40, 40, 50}, 0.75);
  }
  QPainterPath diffuser;
  diffuser.addRoundedRect(QRectF(12, 31.2, 40, 3.6), 1.4, 1.4);
  Fill(img, Map(diffuser), Rgb{20, 22, 30});
  for (double ex : {17.0, 47.0}) {
    QPainterPath pipe;
    // Only the centre goes through X; the radii are set directly, so the pipe keeps a little more
    // width than Map would leave it.
    pipe.addEllipse(QPointF(X(ex), 33.0), 2.0 * squeeze + 0.2, 1.7);
    Fill(img, pipe, Rgb{196, 200, 208});
    QPainterPath bore;
    bore.addEllipse(QPointF(X(ex), 33.1), 1.1 * squeeze, 1.0);
    Fill(img, bore, Rgb{10, 10, 12});
  }

  // Spoiler on two posts.
  QPainterPath posts;
  posts.addRect(QRectF(17, 14.5, 2, 2.5));
  posts.addRect(QRectF(45, 14.5, 2, 2.5));
  Fill(img, Map(posts), Rgb{16, 20, 36});
  QPainterPath wing;
  wing.addRoundedRect(QRectF(7, 12.4, 50, 2.8), 1.2, 1.2);
  wing = Map(wing);
  Shade(img, wing, [](double, double y) {
    return Mix(Rgb{90, 110, 160}, Rgb{12, 16, 34}, Clamp01((y - 12.4) / 2.8));
  });
  silhouette.addPath(wing);

  // A dark outline keeps the silhouette clean against the road.
  silhouette = silhouette.simplified();
  Stroke(img, silhouette, 0.9, outline, 0.95);

  // Inside the car a pixel must never equal the ground grey, or it would drop
  // out; the two bottom rows lie outside the control and stay ground.
  const QImage inside = Coverage(silhouette, img.size());
  const QRgb ground = ToColor(kCarGround).rgb();
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // This also fixes the bottom-left pixel to the ground colour, which is the pixel
      // DropBottomLeft takes as the transparent one.
      if (y >= img.height() - 2) {
        img.setPixel(x, y, ground);
      } else if (img.pixel(x, y) == ground && qGray(inside.pixel(x, y)) > 128) {
        img.setPixel(x, y, qRgb(152, 152, 154));
      }
    }
  }
  return img;
}

// ---------------------------------------------------------------------------
// The dashboard backdrop: a city at dusk.

struct Lcg {
  // Linear congruential generator; unsigned overflow provides the modulus of 2^32. The low eight
  // bits are thrown away because they repeat with short periods in such generators. Dividing the
  // remaining 24 bits by 2^24 gives values from 0 up to but not including 1. With a fixed seed the
  // sequence is the same on each run.
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  double Unit() { return Next() / 16777216.0; }
};

void Rect(QImage& img, double x, double y, double w, double h, Rgb c, double opacity = 1) {
  QPainterPath p;
  p.addRect(QRectF(x, y, w, h));
  Fill(img, p, c, opacity);
}

struct Block {
  // A building from top down to a base chosen by the drawing loop. Style 1 adds an antenna and
  // style 3 a stepped crown; other values draw a plain block, and the far skyline does not look at
  // the style.
  double x, top, width;
  int style;
};

QImage DrawBackdrop() {
  QImage img = Canvas(170, 128, Qt::black);
  QPainterPath all;
  all.addRect(QRectF(0, 0, 170, 128));
  // Sky: deep violet overhead, glowing orange at the horizon (about row 96).
  Shade(img, all, [](double x, double y) {
    // Nine stops from row 8 to row 104, so one step of the ramp covers 12 rows. Row 56 is at 0.5
    // and gets the fifth colour. Rows above 8 and below 104 keep the end colours.
    Rgb c = Ramp({{22, 12, 46},
                  {30, 16, 60},
                  {44, 22, 80},
                  {64, 28, 98},
                  {104, 40, 112},
                  {170, 62, 104},
                  {228, 106, 72},
                  {252, 160, 84},
                  {255, 196, 120}},
                 (y - 8) / 96);
    // The sun has just set to the right of the tower.
    const double glow = std::exp(-(std::pow((x - 100) / 40, 2) + std::pow((y - 100) / 18, 2)));
    return Mix(c, Rgb{255, 190, 110}, 0.45 * glow);
  });
  // Thin clouds catching the last light.
  for (auto [cx, cy, w, h] : std::array<std::array<double, 4>, 4>{
           {{118, 70, 46, 2.6}, {84, 76, 34, 2.0}, {146, 63, 30, 2.2}, {30, 58, 40, 2.0}}}) {
    QPainterPath cloud;
    cloud.addEllipse(QPointF(cx, cy), w / 2, h / 2);
    Fill(img, cloud, Rgb{236, 120, 120}, 0.28);
    QPainterPath under;
    under.addEllipse(QPointF(cx + 2, cy + 1), w / 2.4, h / 3);
    Fill(img, under, Rgb{110, 40, 90}, 0.25);
  }
  // A few early stars high up where no text sits.
  Lcg rng{2024};
  for (int i = 0; i < 14; ++i) {
    // Position and brightness are drawn in separate statements, which fixes their order. Adding or
    // removing a call to Unit would shift the later numbers and move the remaining stars.
    const double x = 72 + rng.Unit() * 96;
    const double y = 2 + rng.Unit() * 36;
    QPainterPath star;
    star.addEllipse(QPointF(x, y), 0.55, 0.55);
    Fill(img, star, Rgb{250, 230, 255}, 0.5 + 0.4 * rng.Unit());
  }

  // Far skyline, hazy and violet.
  Rgb haze{92, 44, 96};
  const std::array<Block, 16> far = {{{0, 74, 10, 0},
                                      {9, 80, 8, 0},
                                      {16, 70, 9, 0},
                                      {60, 82, 10, 0},
                                      {70, 76, 7, 0},
                                      {76, 84, 12, 0},
                                      {86, 78, 8, 0},
                                      {93, 86, 10, 0},
                                      {102, 81, 6, 0},
                                      {107, 74, 9, 0},
                                      {115, 84, 12, 0},
                                      {126, 79, 7, 0},
                                      {132, 86, 14, 0},
                                      {145, 76, 9, 0},
                                      {153, 82, 10, 0},
                                      {162, 78, 8, 0}}};
  for (const Block& b : far) {
    // The feet end at row 110. The foreground is drawn later and its upper edge lies between 103.5
    // and 108.5, so the feet stay hidden.
    Rect(img, b.x, b.top, b.width, 110 - b.top, haze, 0.85);
    Rect(img, b.x + b.width - 1, b.top, 1, 110 - b.top, Rgb{150, 70, 100}, 0.35);
  }

  // The tower: a slender shaft with an observation pod and a spire.
  const double tx = 47.5;
  Rgb tower{28, 18, 38};
  QPainterPath shaft;
  shaft.moveTo(tx - 2.6, 110);
  shaft.lineTo(tx - 1.1, 58);
  shaft.lineTo(tx + 1.1, 58);
  shaft.lineTo(tx + 2.6, 110);
  shaft.closeSubpath();
  Fill(img, shaft, tower);
  QPainterPath lit_edge;
  lit_edge.moveTo(tx + 0.6, 58);
  lit_edge.lineTo(tx + 2.1, 110);
  Stroke(img, lit_edge, 0.7, Rgb{210, 110, 80}, 0.55);
  QPainterPath pod;
  pod.moveTo(tx - 3.2, 55);
  pod.lineTo(tx + 3.2, 55);
  pod.lineTo(tx + 5, 57.5);
  pod.lineTo(tx + 3.2, 60);
  pod.lineTo(tx - 3.2, 60);
  pod.lineTo(tx - 5, 57.5);
  pod.closeSubpath();
  Fill(img, pod, tower);
  Rect(img, tx - 3.5, 57, 7, 1.0, Rgb{255, 206, 120}, 0.9);
  QPainterPath mast;
  mast.moveTo(tx - 1.3, 55);
  mast.lineTo(tx - 0.5, 44);
  mast.lineTo(tx + 0.5, 44);
  mast.lineTo(tx + 1.3, 55);
  mast.closeSubpath();
  Fill(img, mast, tower);
  Rect(img, tx - 0.35, 34, 0.7, 10, tower);
  QPainterPath beacon;
  beacon.addEllipse(QPointF(tx, 34.5), 0.9, 0.9);
  Fill(img, beacon, Rgb{255, 60, 50});

  // Near high-rises with lit windows. Blocks under the dashboard's texts on the
  // left keep their windows sparse so the readings stay legible.
  Rgb block{24, 18, 34};
  const std::array<Block, 15> near = {{{0, 66, 14, 1},
                                       {13, 76, 12, 2},
                                       {24, 70, 11, 1},
                                       {34, 80, 10, 2},
                                       {54, 66, 11, 3},
                                       {64, 84, 10, 2},
                                       {73, 60, 10, 3},
                                       {83, 88, 9, 2},
                                       {91, 54, 11, 1},
                                       {102, 78, 10, 2},
                                       {111, 64, 13, 3},
                                       {124, 86, 10, 2},
                                       {133, 58, 12, 1},
                                       {145, 76, 12, 3},
                                       {157, 84, 13, 2}}};
  // A generator of its own, so changes to the stars leave the windows as they are. The windows
  // share one sequence, though: changing a block also changes those of the blocks after it.
  Lcg windows{77};
  for (const Block& b : near) {
    Rect(img, b.x, b.top, b.width, 128 - b.top, block);
    // Rim light from the afterglow on the right edge.
    Rect(img, b.x + b.width - 1, b.top, 1, 110 - b.top, Rgb{150, 70, 70}, 0.35);
    Rect(img, b.x, b.top, b.width, 1, Rgb{120, 60, 80}, 0.4);
    if (b.style == 1) {
      Rect(img, b.x + b.width / 2 - 0.5, b.top - 4, 1, 4, block);
    } else if (b.style == 3) {
      // Stepped crown.
      Rect(img, b.x + 2, b.top - 3, b.width - 4, 3, block);
      Rect(img, b.x + b.width - 3, b.top - 3, 1, 3, Rgb{150, 70, 70}, 0.3);
    }
    // Chooses the first five blocks of the list, with x from 0 to 54. Their windows are fewer and
    // also fainter.
    const bool quiet = b.x < 60;
    const double chance = quiet ? 0.18 : 0.42;
    for (double wy = b.top + 3; wy < 108; wy += 3) {
      // Leaves a margin on the left and keeps windows off the rim light in the last column. For a
      // block at 0 with width 14 the positions are 2, 4.5, 7 and 9.5; at 12 the window would touch
      // the rim, so the loop ends.
      for (double wx = b.x + 2; wx + 1 < b.x + b.width - 1; wx += 2.5) {
        if (windows.Unit() > chance) continue;
        const Rgb warm = Mix(Rgb{255, 196, 100}, Rgb{255, 236, 170}, windows.Unit());
        // Rounding down to whole pixels keeps the windows sharp, since Rect antialiases and would
        // smear a window at 4.5 over two columns.
        Rect(img, std::floor(wx), wy, 1, 1, warm, quiet ? 0.55 : 0.85);
      }
    }
  }

  // Dark foreground: an embankment with a row of street lamps.
  QPainterPath ground;
  ground.moveTo(0, 106);
  // Samples the wavy upper edge at five pixel steps; the lines after it close the shape along the
  // bottom of the picture.
  for (int x = 0; x <= 170; x += 5) ground.lineTo(x, 106 + 2.5 * std::sin(x * 0.09));
  ground.lineTo(170, 128);
  ground.lineTo(0, 128);
  ground.closeSubpath();
  Shade(img, ground, [](double, double y) {
    return Mix(Rgb{20, 14, 26}, Rgb{8, 6, 12}, Clamp01((y - 106) / 18));
  });
  for (double lx = 8; lx < 170; lx += 19) {
    Rect(img, lx, 104, 0.8, 6, Rgb{40, 30, 44});
    QPainterPath lamp;
    lamp.addEllipse(QPointF(lx + 0.4, 104), 1.4, 1.0);
    Fill(img, lamp, Rgb{255, 170, 80}, 0.9);
    QPainterPath halo;
    halo.addEllipse(QPointF(lx + 0.4, 105), 4, 3);
    Fill(img, halo, Rgb{255, 150, 70}, 0.15);
  }
  return img;
}

// ---------------------------------------------------------------------------
// Contact sheet for review: every picture with its transparency applied.

QImage DropColour(const QImage& picture, QRgb colour) {
  // Works on a converted copy, so the caller's picture stays as it is. The comparison ignores
  // alpha, and matching pixels become fully transparent.
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      if ((out.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) out.setPixel(x, y, 0);
    }
  }
  return out;
}

QImage DropBottomLeft(const QImage& picture) {
  // The key colour is taken from the picture itself. For the lit keys it is the unique colour
  // chosen by LitKeyPicture, for the cars the ground grey.
  return DropColour(picture, picture.pixel(0, picture.height() - 1));
}

QImage Zoom(const QImage& picture, int k) {
  // Fast transformation repeats pixels without smoothing, so single pixels can be judged in the
  // enlarged pictures.
  return picture.scaled(picture.width() * k, picture.height() * k, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

QImage ContactSheet(const QImage& handset, const std::array<QImage, 6>& lit,
                    const std::array<QImage, 3>& cars, const QImage& backdrop) {
  QImage sheet(1140, 500, QImage::Format_ARGB32);
  sheet.fill(ToColor(kWindowColour));
  QPainter p(&sheet);
  const QImage handset_shown = DropColour(handset.copy(0, 0, 205, 481), qRgb(255, 255, 255));
  p.drawImage(10, 10, handset_shown);

  // Lit keys in place; the pictures of keys in neighbouring rows overlap, so
  // each phone shows only keys whose pictures do not.
  auto show_lit = [&](int left, int key) {
    const Unit1::KeyRect& r = Unit1::kLitPictureRect[key - 1];
    p.drawImage(left + r.left, 10 + r.top, DropBottomLeft(lit[key - 1]));
  };
  p.drawImage(225, 10, handset_shown);
  for (int key : {1, 3, 5}) show_lit(225, key);

  // The screen as the game shows it at start: backdrop under the dashboard,
  // road below, the car on it.
  const int sx = 440;
  p.drawImage(sx, 10, handset_shown);
  // Positions on this phone add up from three parts: the phone's place on the sheet, the road
  // view's corner at (40, 112) inside the handset, and the position inside the road view.
  p.fillRect(QRect(sx + 40, 10 + 112, 128, 128), QColor(0, 160, 0));
  QPolygonF road;
  road << QPointF(sx + 40 + 58, 10 + 180) << QPointF(sx + 40 + 70, 10 + 180)
       << QPointF(sx + 40 + 118, 10 + 240) << QPointF(sx + 40 + 10, 10 + 240);
  p.setBrush(QColor(128, 128, 128));
  p.setPen(Qt::NoPen);
  p.drawPolygon(road);
  // Shows 68 rows of the backdrop, which end at row 179 of the handset. The road polygon starts at
  // row 180, so the two meet without overlapping.
  p.drawImage(QPoint(sx + 40, 10 + 112), backdrop, QRect(0, 32, 128, 68));
  p.setPen(Qt::red);
  p.setFont(ReviewFont(16));
  p.drawText(sx + 40 + 9, 10 + 112 + 8 + 15, "3");
  p.setPen(Qt::yellow);
  p.setFont(ReviewFont(15));
  p.drawText(sx + 40 + 8, 10 + 112 + 25 + 14, "187 km/h");
  p.setPen(Qt::red);
  p.setFont(ReviewFont(13));
  p.drawText(sx + 40 + 8, 10 + 112 + 43 + 12, "8750");
  p.setPen(Qt::yellow);
  p.setFont(ReviewFont(11));
  p.drawText(QRect(sx + 40 + 40, 10 + 112 + 8, 49, 13), Qt::AlignCenter, "12:34");
  p.fillRect(QRect(sx + 40 + 103, 10 + 112 + 10, 17, 49), QColor(230, 230, 230));
  p.fillRect(QRect(sx + 40 + 105, 10 + 112 + 40, 13, 17), QColor(6, 176, 37));
  // The colour has to be dropped before the copy: the copy cuts off the two bottom rows, and the
  // pixel that defines the colour lies in the last of them.
  p.drawImage(sx + 72, 10 + 192, DropBottomLeft(cars[0]).copy(0, 0, 64, 40));
  for (int key : {2, 4, 6}) show_lit(sx, key);

  // Cars at 1:1 on the window colour and on the road, then enlarged.
  const int cx = 660;
  for (int i = 0; i < 3; ++i) {
    const QImage car = DropBottomLeft(cars[i]).copy(0, 0, 64, 40);
    p.drawImage(cx + i * 70, 10, car);
    p.fillRect(QRect(cx + i * 70, 56, 64, 40), QColor(128, 128, 128));
    p.drawImage(cx + i * 70, 56, car);
    p.fillRect(QRect(cx, 106 + i * 126, 192, 120), QColor(128, 128, 128));
    p.drawImage(cx, 106 + i * 126, Zoom(car, 3));
  }

  // Backdrop with the part that is ever seen marked, and the start window
  // enlarged.
  const int bx = 870, by = 10;
  p.drawImage(bx, by, backdrop);
  p.setPen(QColor(255, 255, 255));
  p.setBrush(Qt::NoBrush);
  // With a one pixel pen the outline covers one pixel more than the given size, so it marks
  // columns 0 to 127 and rows 32 to 119 of the backdrop.
  p.drawRect(bx, by + 32, 127, 87);
  p.drawImage(bx, by + 140, Zoom(backdrop.copy(0, 32, 128, 68), 2));
  p.end();
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to happen before the application object is constructed, since that is when Qt picks its
  // platform plugin. A value set by the caller is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString out_dir;
  QString sheet_path;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--contact-sheet" && i + 1 < args.size()) {
      sheet_path = args[++i];
    } else if (out_dir.isEmpty()) {
      out_dir = args[i];
    } else {
      // A second plain argument clears the folder again, so the check below prints the usage text
      // instead of guessing which folder was meant.
      out_dir.clear();
      break;
    }
  }
  if (out_dir.isEmpty()) {
    std::fprintf(stderr, "usage: draw_pictures <folder> [--contact-sheet <file.png>]\n");
    return 2;
  }
  if (!LoadFonts()) {
    std::fprintf(stderr, "draw_pictures: cannot load the Liberation Sans fonts\n");
    return 1;
  }
  // The result is not checked here; if the folder cannot be created, the writes into it fail and
  // are reported one by one.
  QDir().mkpath(out_dir);
  const QDir dir(out_dir);
  bool ok = true;
  // A failed write is reported and remembered in ok, but the run continues so that the other
  // pictures are still attempted. The exit code turns to 1 at the end.
  auto write = [&](const QString& name, const QByteArray& bytes) {
    if (!WriteFile(dir.filePath(name), bytes)) {
      std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(dir.filePath(name)));
      ok = false;
    }
  };

  // The unlit handset is both an output and the reference that the lit keys are compared with, so
  // it has to be drawn first.
  const QImage handset = DrawHandset(0);
  write("handset.bmp", EncodeBmp(handset));
  std::array<QImage, 6> lit;
  for (int key = 1; key <= 6; ++key) {
    const std::optional<QImage> picture = LitKeyPicture(handset, key);
    // Unlike a failed write this ends the run at once: it means that the drawing and the key
    // rectangles do not fit together. Files written up to this point stay in the folder.
    if (!picture) return 1;
    lit[key - 1] = *picture;
    write(QString("key%1_lit.bmp").arg(key), EncodeBmp(*picture));
  }
  const QImage straight = DrawCar(0);
  const QImage left = DrawCar(1);
  // Flipping left to right keeps the two ground rows at the bottom, so the bottom-left pixel still
  // carries the transparent colour.
  const QImage right = left.mirrored(true, false);
  write("car_straight.bmp", EncodeBmp(straight));
  write("car_left.bmp", EncodeBmp(left));
  write("car_right.bmp", EncodeBmp(right));
  const QImage backdrop = DrawBackdrop();
  write("backdrop.jpg", EncodeJpeg(backdrop, 92));

  if (!sheet_path.isEmpty()) {
    const QImage sheet = ContactSheet(handset, lit, {straight, left, right}, backdrop);
    if (!sheet.save(sheet_path, "PNG")) {
      std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(sheet_path));
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
