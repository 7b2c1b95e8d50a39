// The pictures the program carries, and how they are prepared for painting.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "ui/pictures.h"

namespace {

// The pictures' sizes and formats are the picture tests' business; here the
// program's loaders must give each picture as stored, at its own size.
class StoredPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(StoredPicture, IsInTheProgramAsStored) {
  const QString path = QStringLiteral(":/pictures/") + QLatin1String(GetParam());
  // The extension picks the loader, so only backdrop.jpg goes through LoadJpegPicture and the ten
  // bitmaps through LoadPicture.
  const QImage picture = path.endsWith(QLatin1String(".jpg")) ? kestrel::LoadJpegPicture(path)
                                                              : kestrel::LoadPicture(path);
  ASSERT_FALSE(picture.isNull()) << path.toStdString();
  // Qt's own reader gives the reference, and only the sizes are compared with it.
  const QImage stored(path);
  ASSERT_FALSE(stored.isNull()) << path.toStdString();
  EXPECT_EQ(picture.size(), stored.size());
}

INSTANTIATE_TEST_SUITE_P(Assets, StoredPicture,
                         ::testing::Values("handset.bmp", "key1_lit.bmp", "key2_lit.bmp",
                                           "key3_lit.bmp", "key4_lit.bmp", "key5_lit.bmp",
                                           "key6_lit.bmp", "car_straight.bmp", "car_left.bmp",
                                           "car_right.bmp", "backdrop.jpg"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // extension is cut: key1_lit.bmp becomes key1_lit.
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(Transparency, LeavesOutExactlyTheBottomLeftColour) {
  QImage picture(3, 2, QImage::Format_RGB32);
  const QRgb key = qRgb(153, 153, 153);
  picture.fill(key);
  // One step of blue away from the key, 154 against 153: a comparison with any tolerance would
  // drop this pixel too.
  picture.setPixel(1, 0, qRgb(153, 153, 154));
  picture.setPixel(2, 1, qRgb(0, 0, 255));
  const QImage prepared = kestrel::WithoutBottomLeftColour(picture);
  // Row 1 is the last of two, so (0, 1) is the bottom left pixel; (0, 0) has its colour and must
  // vanish too.
  EXPECT_EQ(qAlpha(prepared.pixel(0, 1)), 0);
  EXPECT_EQ(qAlpha(prepared.pixel(0, 0)), 0);
  EXPECT_EQ(prepared.pixel(1, 0), qRgb(153, 153, 154));
  EXPECT_EQ(prepared.pixel(2, 1), qRgb(0, 0, 255));
}

TEST(Jpeg, DecodesAtFullSizeCloseToTheOriginal) {
  QImage original(32, 24, QImage::Format_RGB32);
  for (int y = 0; y < original.height(); ++y)
    for (int x = 0; x < original.width(); ++x)
      original.setPixel(x, y, x < 16 ? qRgb(200, 40, 40) : qRgb(30, 60, 220));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(original.save(&buffer, "JPG", 95));
  const QImage decoded = kestrel::DecodeJpeg(bytes);
  ASSERT_EQ(decoded.size(), original.size());
  // One point in each half, well away from the edge at x = 16, where JPEG may blur the two
  // colours.
  for (QPoint at : {QPoint(2, 2), QPoint(29, 20)}) {
    const QRgb a = original.pixel(at), b = decoded.pixel(at);
    // JPEG loses detail even at quality 95, so each channel may drift by 12: red 200 passes from
    // 188 to 212.
    EXPECT_NEAR(qRed(a), qRed(b), 12);
    EXPECT_NEAR(qGreen(a), qGreen(b), 12);
    EXPECT_NEAR(qBlue(a), qBlue(b), 12);
  }
}

TEST(Jpeg, DamagedDataGivesNoPictureInsteadOfEndingTheProgram) {
  EXPECT_TRUE(kestrel::DecodeJpeg(QByteArray("not a picture at all")).isNull());
  EXPECT_TRUE(kestrel::DecodeJpeg(QByteArray()).isNull());
  // The explicit length keeps just these four bytes, which begin as a JPEG does and then break
  // off.
  QByteArray truncated("\xFF\xD8\xFF\xE0", 4);
  EXPECT_TRUE(kestrel::DecodeJpeg(truncated).isNull());
}

}  // namespace
