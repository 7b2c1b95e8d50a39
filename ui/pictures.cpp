/*
 * Loads pictures from the program's resources as QImages ready to paint, either through Qt's own
 * readers or, for JPEG data, through libjpeg. A failure at any step becomes a null image, which
 * the later steps pass on, so callers have one case to test.
 */
#include "ui/pictures.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace kestrel {
namespace {

QByteArray ReadResource(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The manager must stay the first member: libjpeg hands back only a pointer to it, and OnJpegError
// casts that pointer to the whole struct to reach the jump buffer.
struct JpegErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's default would end the process.
[[noreturn]] void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1);
}

void SilenceJpegMessage(j_common_ptr) {}

// Kept free of C++ objects with destructors: a libjpeg error jumps back here.
bool DecodeJpegInto(const unsigned char* data, unsigned long size, QImage& out) {
  jpeg_decompress_struct info;
  JpegErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = SilenceJpegMessage;
  // Returns 0 when set and 1 after a jump, so this branch is the shared clean-up for each failure
  // below.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  // Goes between reading the header, which sets the defaults, and starting the decompression,
  // which fixes the output format.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
  if (out.isNull()) longjmp(error.jump, 1);
  while (info.output_scanline < info.output_height) {
    // Rows are fetched one by one because QImage pads each to four bytes: three RGB888 pixels take
    // 9 bytes but 12 in memory. The read itself advances output_scanline.
    JSAMPROW row = out.scanLine(int(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage LoadPicture(const QString& resource) {
  QImage picture(resource);
  if (picture.isNull()) return {};
  return picture.convertToFormat(QImage::Format_RGB32);
}

QImage WithoutBottomLeftColour(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced to opaque here and in the comparison, so only the colour decides.
  const QRgb key = out.pixel(0, out.height() - 1) | 0xFF000000u;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((row[x] | 0xFF000000u) == key) row[x] = 0;
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage LoadTransparentPicture(const QString& resource) {
  return WithoutBottomLeftColour(LoadPicture(resource));
}

QImage DecodeJpeg(const QByteArray& data) {
  if (data.isEmpty()) return {};
  QImage decoded;
  if (!DecodeJpegInto(reinterpret_cast<const unsigned char*>(data.constData()),
                      static_cast<unsigned long>(data.size()), decoded))
    return {};
  return decoded.convertToFormat(QImage::Format_RGB32);
}

QImage LoadJpegPicture(const QString& resource) {
  return DecodeJpeg(ReadResource(resource));
}

}  // namespace kestrel
