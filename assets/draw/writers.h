#pragma once
// The file formats, written by our own code or with fixed settings so that
// the committed files come out byte for byte the same on every run.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace draw {

// 24-bit uncompressed BMP, bottom-up, rows padded to four bytes.
QByteArray EncodeBmp(const QImage& image);

// Baseline JPEG, YCbCr with 2x2 luma sampling (libjpeg's defaults for RGB input).
QByteArray EncodeJpeg(const QImage& image, int quality);

// PNG through Qt's writer; quality 0 is its highest compression. Keeps the alpha
// channel.
QByteArray EncodePng(const QImage& image);

bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace draw
