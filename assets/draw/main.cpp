// Draws every picture of the handset window and the application icon into a
// folder.
//
// Built only with -DKESTREL_BUILD_PICTURE_TOOL=ON. Regenerate the committed
// pictures from the top of the source tree with:
//   QT_QPA_PLATFORM=offscreen <build>/assets/draw_pictures assets
//       --contact-sheet assets/contact_sheet.png --icon-sheet assets/icon_sheet.png
//
// The output is byte-stable: BMPs come from our own writer, the JPEG from
// libjpeg with fixed settings, and text is drawn as unhinted glyph outlines
// read from the Liberation Sans Bold file (Debian's fonts-liberation2).

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdio>
#include <optional>

#include "assets/draw/backdrop.h"
#include "assets/draw/car.h"
#include "assets/draw/contact_sheet.h"
#include "assets/draw/glyphs.h"
#include "assets/draw/handset.h"
#include "assets/draw/icon.h"
#include "assets/draw/writers.h"
#include "assets/pictures.h"

using namespace draw;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString out_dir;
  QString sheet_path;
  QString icon_sheet_path;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--contact-sheet" && i + 1 < args.size()) {
      sheet_path = args[++i];
    } else if (args[i] == "--icon-sheet" && i + 1 < args.size()) {
      icon_sheet_path = args[++i];
    } else if (out_dir.isEmpty()) {
      out_dir = args[i];
    } else {
      out_dir.clear();
      break;
    }
  }
  if (out_dir.isEmpty()) {
    std::fprintf(stderr,
                 "usage: draw_pictures <folder> [--contact-sheet <file.png>] "
                 "[--icon-sheet <file.png>]\n");
    return 2;
  }
  if (!LoadFonts()) {
    std::fprintf(stderr, "draw_pictures: cannot load the Liberation Sans fonts\n");
    return 1;
  }
  QDir().mkpath(out_dir);
  const QDir dir(out_dir);
  bool ok = true;
  auto write = [&](const QString& name, const QByteArray& bytes) {
    if (!WriteFile(dir.filePath(name), bytes)) {
      std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(dir.filePath(name)));
      ok = false;
    }
  };

  const QImage handset = DrawHandset(0);
  write("handset.bmp", EncodeBmp(handset));
  std::array<QImage, 6> lit;
  for (int key = 1; key <= 6; ++key) {
    const std::optional<QImage> picture = LitKeyPicture(handset, key);
    if (!picture) return 1;
    lit[key - 1] = *picture;
    write(QString("key%1_lit.bmp").arg(key), EncodeBmp(*picture));
  }
  const QImage straight = DrawCar(0);
  const QImage left = DrawCar(1);
  const QImage right = left.mirrored(true, false);
  write("car_straight.bmp", EncodeBmp(straight));
  write("car_left.bmp", EncodeBmp(left));
  write("car_right.bmp", EncodeBmp(right));
  const QImage backdrop = DrawBackdrop();
  write("backdrop.jpg", EncodeJpeg(backdrop, 92));

  QList<QImage> icons;
  for (int size : kestrel::pictures::kIconSizes) {
    icons.append(DrawIcon(size));
    write(QString("icon_%1.png").arg(size), EncodePng(icons.back()));
  }
  write("icon.svg", IconSvg());

  if (!sheet_path.isEmpty()) {
    const QImage sheet = ContactSheet(handset, lit, {straight, left, right}, backdrop);
    if (!sheet.save(sheet_path, "PNG")) {
      std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(sheet_path));
      ok = false;
    }
  }
  if (!icon_sheet_path.isEmpty() && !WriteFile(icon_sheet_path, EncodePng(IconSheet(icons)))) {
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(icon_sheet_path));
    ok = false;
  }
  return ok ? 0 : 1;
}
