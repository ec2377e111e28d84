/*
 * Checks the picture input and output. loadPicture tells the format by its content and gives no
 * value for damaged, oversized, missing or folder input. readPixelBlock stores rows bottom-up as
 * blue, green, red with rows padded to four bytes. pixelView reads the image in place and gives
 * the same levels as the block. pictureArea copies a part or shares the whole picture. copyRect
 * and saveBmp round-trip through loadPicture.
 */
#include "platform/drawing_files.h"
#include "platform/surface.h"

#include "engine/pixel_level.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zumbrel::platform;
using zumbrel::engine::rowStride;

namespace {
// Joins a name to the test data folder set when building.
QString data(const char* name) {
    return QStringLiteral(ZUMBREL_TEST_DATA "/") + name;
}
} // namespace

TEST(Surface, LoadsEveryFormatByContent) {
    for (const char* name :
         {"good/px6x4.bmp", "good/px6x4_bmp3.bmp", "good/px6x4.gif", "good/px6x4.jpg",
          "good/px6x4.ico", "good/px6x4.png", "good/grad64x48.gif", "good/grad64x48.jpg"}) {
        SCOPED_TRACE(name);
        const auto img = loadPicture(data(name));
        ASSERT_TRUE(img.has_value());
        EXPECT_FALSE(img->isNull());
    }
    // Exact pixels where the format is lossless.
    for (const char* name : {"good/px6x4.bmp", "good/px6x4.gif", "good/px6x4.png"}) {
        const QImage img = *loadPicture(data(name));
        EXPECT_EQ(img.size(), QSize(6, 4));
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x000000u);
        EXPECT_EQ(img.pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(img.pixel(2, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
    // The extension does not matter: a PNG named .jpg loads.
    QTemporaryDir dir;
    const QString renamed = dir.filePath("really_png.jpg");
    ASSERT_TRUE(QFile::copy(data("good/px6x4.png"), renamed));
    EXPECT_TRUE(loadPicture(renamed).has_value());
}

TEST(Surface, RefusesDamagedAndForeignFiles) {
    for (const char* name :
         {"bad/truncated.jpg", "bad/truncated.gif", "bad/truncated.bmp", "bad/text.bmp",
          "bad/empty.jpg", "bad/does-not-exist.png", "bad/bmp_huge_dimensions_overflow.bmp",
          "bad/bmp_65535_square.bmp", "bad/gif_65535_square.gif", "bad/ico_65535_square.ico",
          "bad/bmp_40000_wide.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loadPicture(data(name)).has_value());
    }
    EXPECT_FALSE(loadPicture(QStringLiteral(ZUMBREL_TEST_DATA)).has_value()); // a folder
}

TEST(Surface, PixelBlockLayout) {
    for (int w : {1, 2, 4, 5})
        EXPECT_EQ(rowStride(w), (std::map<int, int>{{1, 4}, {2, 8}, {4, 12}, {5, 16}}[w]));
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 20, 30)); // top left
    img.setPixel(1, 0, qRgb(40, 50, 60));
    img.setPixel(0, 1, qRgb(70, 80, 90)); // bottom left
    img.setPixel(1, 1, qRgb(100, 110, 120));
    // A 2 by 2 picture: stride 8, so two stored rows make 16 bytes.
    const auto b = readPixelBlock(img);
    ASSERT_EQ(b.S, 8);
    ASSERT_EQ(b.bytes.size(), 16);
    const auto at = [&](qsizetype i) { return quint8(b.bytes[i]); };
    EXPECT_EQ(at(b.S), 30); // top-left blue is in the second stored row
    EXPECT_EQ(at(b.S + 1), 20);
    EXPECT_EQ(at(b.S + 2), 10);
    EXPECT_EQ(at(0), 90); // bottom-left blue comes first
    // Byte 3 starts the second pixel of the first stored row, which is the bottom-right pixel,
    // blue first.
    EXPECT_EQ(at(3), 120);
    // Pixel (1, 0) is 3 bytes into its row, and the top row is stored second at S: 3 + 8 = 11.
    EXPECT_EQ(b.offset(1, 0), 3 + b.S);
}

TEST(Surface, PixelViewReadsThePictureInPlaceAsTheBlockReadsIt) {
    // A noisy colour picture with an odd width: padded rows in the block, none in the view.
    QImage img(37, 23, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // A linear congruential step gives the same noise every run; shifting by 8 keeps the
            // upper 24 bits as the colour.
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, seed >> 8);
        }
    const zumbrel::engine::PixelBlock block = readPixelBlock(img);
    const zumbrel::engine::PixelView view = pixelView(img);
    // The view points at the image's own bits rather than a copy.
    EXPECT_EQ(view.data, img.constBits());
    for (const zumbrel::engine::ChannelFlags ch :
         {zumbrel::engine::ChannelFlags{}, zumbrel::engine::ChannelFlags{true, false, true}})
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(pixelLevel(view, x, y, ch), pixelLevel(block, x, y, ch)) << x << "," << y;
    EXPECT_TRUE(pixelView(QImage()).isNull());
}

TEST(Surface, AreaCopyCopiesTheAreaOrSharesTheWholePicture) {
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgb(x * 10 + y, 0, 0));
    // Red is x*10+y. The corners (5,4) and (2,1) give a 3 by 3 part from (2,1): its first pixel is
    // 21, at (2,1), and its last is 43, at (4,3).
    const auto part = pictureArea(picture, {true, 5, 4, 2, 1});
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->size(), QSize(3, 3));
    EXPECT_EQ(qRed(part->pixel(0, 0)), 21);
    EXPECT_EQ(qRed(part->pixel(2, 2)), 43);
    const auto whole = pictureArea(picture, {});
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->constBits(), picture.constBits()); // no copy of a large picture
    // Columns 8 and beyond lie outside a picture 8 wide, so there is no area.
    EXPECT_FALSE(pictureArea(picture, {true, 8, 0, 9, 6}).has_value());
}

TEST(Surface, CopyAndSaveBmp) {
    const QImage img = *loadPicture(data("good/px6x4.png"));
    // The bottom-right 2 by 2; pixel (1,1) is (5,3) of the picture.
    const QImage part = copyRect(img, QRect(4, 2, 2, 2));
    EXPECT_EQ(part.size(), QSize(2, 2));
    EXPECT_EQ(part.pixel(1, 1) & 0xFFFFFF, 0u); // the black corner pixel
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bmp");
    ASSERT_TRUE(saveBmp(img, path));
    const auto back = loadPicture(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), img.size());
    EXPECT_EQ(back->pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
    // Saving into a folder that does not exist fails and gives false.
    EXPECT_FALSE(saveBmp(img, dir.filePath("missing/out.bmp")));
}

TEST(Surface, LargePicturesLoad) {
    // 100 megapixels, stored compactly as a 1-bit BMP.
    QImage mono(10000, 10000, QImage::Format_Mono);
    mono.fill(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bmp");
    ASSERT_TRUE(mono.save(path, "BMP"));
    const auto img = loadPicture(path);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->size(), QSize(10000, 10000));
}
