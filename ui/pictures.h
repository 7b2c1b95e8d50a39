#pragma once
// The pictures stored in the program, ready to paint.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kestrel {

// A picture from the program's resources; a null image if it is missing or
// unreadable, so the control draws nothing.
QImage LoadPicture(const QString& resource);

// The same with every pixel of the bottom-left pixel's colour left out.
QImage LoadTransparentPicture(const QString& resource);
QImage WithoutBottomLeftColour(const QImage& picture);

// Decodes a JPEG at full size with libjpeg's default settings; a null image
// if the data is not a JPEG it can read.
QImage DecodeJpeg(const QByteArray& data);
QImage LoadJpegPicture(const QString& resource);

}  // namespace kestrel
