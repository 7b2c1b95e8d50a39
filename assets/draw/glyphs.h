#pragma once
// Text as glyph outlines straight from the Liberation 2 files, at a large size
// and scaled down: nothing depends on the machine's font set, its resolution
// or any hinting.

#include <QFont>
#include <QPainterPath>
#include <QString>

namespace draw {

// False when Liberation Sans Bold (Debian's fonts-liberation2) is missing.
bool LoadFonts();

struct FontSpec {
  double pixels;
  double spacing = 0;  // extra pixels after each glyph
};

// The text's outline with its baseline at y = 0, starting at x = 0.
QPainterPath Text(const QString& text, const FontSpec& face);

// The text's ink box centred on (cx, cy).
QPainterPath TextCentred(const QString& text, const FontSpec& font, double cx, double cy);

// The same face as a QFont, for the contact sheet's hinted review text.
QFont ReviewFont(int pixels);

}  // namespace draw
