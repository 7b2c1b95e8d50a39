#pragma once
// The fonts the windows name, on the fonts a Debian desktop has: Liberation
// Sans has the metrics of Arial and stands in for "MS Sans Serif" too.

#include <QFont>

namespace kestrel {

// Heights are character heights in pixels, without internal leading, which
// is what QFont's pixel size means.
inline QFont SansFont(int height, bool bold = false) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(height);
  font.setBold(bold);
  return font;
}

// "Arial Black": Inter Black, a true black weight and the widest of the free
// black faces at hand; without it, Liberation Sans Bold, which is lighter,
// narrower and sets its glyphs a row higher.
inline QFont HeavySansFont(int height) {
  QFont font = SansFont(height);
  font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Liberation Sans")});
  font.setWeight(QFont::Black);
  return font;
}

}  // namespace kestrel
