/*
 * Turns strings into painter paths from one bold font file. Text lays the glyphs out at 200 px and
 * scales the result, TextCentred moves its ink box, and ReviewFont serves the same file as an
 * ordinary QFont. The file is loaded on first use and kept; LoadFonts forces that and reports
 * failure.
 */
#include "assets/draw/glyphs.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QTransform>

namespace draw {
namespace {

constexpr double kDesignPixels = 200;

QString FontFile() {
  return QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
}

const QRawFont& SansBold() {
  static const QRawFont font(FontFile(), kDesignPixels, QFont::PreferNoHinting);
  return font;
}

const QString& ReviewFamily() {
  // A failed load yields an empty list, and value(0) then gives an empty string, which LoadFonts
  // checks.
  static const QString family =
      QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(FontFile()))
          .value(0);
  return family;
}

}  // namespace

bool LoadFonts() {
  return SansBold().isValid() && !ReviewFamily().isEmpty();
}

QPainterPath Text(const QString& text, const FontSpec& face) {
  const double k = face.pixels / kDesignPixels;
  const QList<quint32> glyphs = SansBold().glyphIndexesForString(text);
  const QList<QPointF> advances =
      SansBold().advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
  QPainterPath path;
  double pen = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    path.addPath(SansBold().pathForGlyph(glyphs[i]).translated(pen, 0));
    // Spacing is in final pixels, so it is divided by k to survive the scaling below: 0.2 at 8.5
    // px becomes about 4.7 here.
    pen += advances[i].x() + face.spacing / k;
  }
  return QTransform::fromScale(k, k).map(path);
}

QFont ReviewFont(int pixels) {
  QFont font(ReviewFamily());
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

QPainterPath TextCentred(const QString& text, const FontSpec& font, double cx, double cy) {
  QPainterPath path = Text(text, font);
  const QRectF box = path.boundingRect();
  return path.translated(cx - box.center().x(), cy - box.center().y());
}

}  // namespace draw
