#include "platform/drawing_files.h"
#include "support/file_size_limit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace zumbrel::platform;

namespace {

QImage pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256));
    return img;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Written row by row, the BMP is the file Qt's writer makes of the 24-bit picture; every row
// padding (widths 1 to 4) and a picture of more rows than fit one piece of the file.
TEST(DrawingFiles, TheBmpIsQtsFileWrittenWithoutACopyOfThePicture) {
    QTemporaryDir dir;
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(4, 5), QSize(7, 90000)}) {
        SCOPED_TRACE(size.width() * 100000 + size.height());
        const QImage img = pattern(size.width(), size.height());
        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"));
        const QString path = dir.filePath("out.bmp");
        ASSERT_EQ(writeDrawing(img, QFile::encodeName(path), false), 0);
        EXPECT_EQ(bytesOf(path), qt);
    }
}

TEST(DrawingFiles, ThePngHoldsThePicture) {
    QTemporaryDir dir;
    const QImage img = pattern(33, 17);
    const QString path = dir.filePath("out.png");
    ASSERT_EQ(writeDrawing(img, QFile::encodeName(path), true), 0);
    const QImage back(path);
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img);
}

// A failed write reports why and leaves the previous file whole, no temporary file beside it.
TEST(DrawingFiles, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    QTemporaryDir dir;
    // Noise, which no PNG compresses below the limit.
    QImage img(300, 300, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    for (const bool png : {false, true}) {
        SCOPED_TRACE(png);
        const QString path = dir.filePath(png ? "old.png" : "old.bmp");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        int error = 0;
        ASSERT_TRUE(zumbrel::test::withFileSizeLimit(
            1024, [&] { error = writeDrawing(img, QFile::encodeName(path), png); }));
        EXPECT_EQ(error, EFBIG);
        EXPECT_EQ(bytesOf(path), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), png ? 2 : 1);
        EXPECT_EQ(writeDrawing(img, QFile::encodeName(dir.filePath("no/such/dir.bmp")), png),
                  ENOENT);
    }
}
