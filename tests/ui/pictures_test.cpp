// The pictures the program carries, and how they are prepared for painting.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "ui/pictures.h"

namespace {

struct PictureCase {
  const char* name;
  QSize size;
};

class StoredPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(StoredPicture, IsInTheProgramAtItsSize) {
  const QString path = QStringLiteral(":/pictures/") + QLatin1String(GetParam().name);
  const QImage picture = QString(GetParam().name).endsWith(QLatin1String(".jpg"))
                             ? kestrel::LoadJpegPicture(path)
                             : kestrel::LoadPicture(path);
  ASSERT_FALSE(picture.isNull()) << path.toStdString();
  EXPECT_EQ(picture.size(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, StoredPicture,
    ::testing::Values(PictureCase{"handset.bmp", {205, 482}}, PictureCase{"key1_lit.bmp", {59, 37}},
                      PictureCase{"key2_lit.bmp", {60, 26}}, PictureCase{"key3_lit.bmp", {56, 38}},
                      PictureCase{"key4_lit.bmp", {58, 37}}, PictureCase{"key5_lit.bmp", {56, 29}},
                      PictureCase{"key6_lit.bmp", {57, 37}},
                      PictureCase{"car_straight.bmp", {64, 42}},
                      PictureCase{"car_left.bmp", {64, 42}}, PictureCase{"car_right.bmp", {64, 42}},
                      PictureCase{"backdrop.jpg", {170, 128}}),
    [](const auto& info) {
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

TEST(Transparency, LeavesOutExactlyTheBottomLeftColour) {
  QImage picture(3, 2, QImage::Format_RGB32);
  const QRgb key = qRgb(153, 153, 153);
  picture.fill(key);
  picture.setPixel(1, 0, qRgb(153, 153, 154));
  picture.setPixel(2, 1, qRgb(0, 0, 255));
  const QImage prepared = kestrel::WithoutBottomLeftColour(picture);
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
  for (QPoint at : {QPoint(2, 2), QPoint(29, 20)}) {
    const QRgb a = original.pixel(at), b = decoded.pixel(at);
    EXPECT_NEAR(qRed(a), qRed(b), 12);
    EXPECT_NEAR(qGreen(a), qGreen(b), 12);
    EXPECT_NEAR(qBlue(a), qBlue(b), 12);
  }
}

TEST(Jpeg, DamagedDataGivesNoPictureInsteadOfEndingTheProgram) {
  EXPECT_TRUE(kestrel::DecodeJpeg(QByteArray("not a picture at all")).isNull());
  EXPECT_TRUE(kestrel::DecodeJpeg(QByteArray()).isNull());
  QByteArray truncated("\xFF\xD8\xFF\xE0", 4);
  EXPECT_TRUE(kestrel::DecodeJpeg(truncated).isNull());
}

}  // namespace
