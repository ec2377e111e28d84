// The decoders against Qt's readers, and against input that must be refused quickly within
// bounded memory.
#include "picture_bytes.h"
#include "platform/decode/picture_decoder.h"
#include "platform/surface.h"
#include "support/fault_injection.h"
#include "support/progressive_jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace zumbrel::platform;
using zumbrel::test::bmpFile;
using zumbrel::test::pngChunk;
using zumbrel::test::pngHeader;
using zumbrel::test::RecordingSink;
using zumbrel::test::zlib;

namespace {

QString data(const QString& name) {
    return QStringLiteral(ZUMBREL_TEST_DATA "/") + name;
}

// What the program showed before it had decoders of its own: Qt's reader, transparency drawn
// onto white by the raster engine, RGB32.
QImage qtReference(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage img;
    if (!reader.read(&img)) return {};
    return onWhite(img);
}

// Where two pictures first differ, for a readable failure.
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(b.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                    .toStdString();
    return {};
}

void expectSameAsQt(const QString& path) {
    SCOPED_TRACE(path.toStdString());
    const QImage expected = qtReference(path);
    ASSERT_FALSE(expected.isNull());
    const PictureLoad got = loadPicture(path);
    ASSERT_TRUE(got.has_value()) << int(got.status);
    EXPECT_EQ(got->format(), QImage::Format_RGB32);
    EXPECT_EQ(firstDifference(*got, expected), "");
}

bool save(const QImage& img, const QString& path, const char* format, bool progressive = false) {
    QImageWriter w(path, format);
    if (progressive) w.setProgressiveScanWrite(true);
    return w.write(img);
}

// The peak resident memory since the last reset, in MiB.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
long peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong() / 1024;
    return 0;
}

} // namespace

TEST(PictureDecoder, PixelsEqualQtsReaderForEveryKind) {
    QStringList files;
    for (const QString& dir : {QStringLiteral("good"), QStringLiteral("decode")})
        for (const QString& name : QDir(data(dir)).entryList(QDir::Files))
            files << data(dir + "/" + name);

    // Pictures written here: every alpha over every value, 16-bit channels, Qt's own JPEGs.
    QTemporaryDir tmp;
    QImage argb(256, 256, QImage::Format_ARGB32);
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            argb.setPixel(c, a, qRgba(c, 255 - c, (c * 7) & 255, a));
    ASSERT_TRUE(save(argb, tmp.filePath("rgba8.png"), "png"));
    QImage rgba64(512, 256, QImage::Format_RGBA64);
    QRandomGenerator gen(7);
    for (int y = 0; y < rgba64.height(); ++y) {
        auto* p = reinterpret_cast<quint16*>(rgba64.scanLine(y));
        for (int i = 0; i < rgba64.width() * 4; ++i)
            p[i] = quint16(gen.bounded(65536));
    }
    ASSERT_TRUE(save(rgba64, tmp.filePath("rgba16.png"), "png"));
    QImage gray16(256, 256, QImage::Format_Grayscale16);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            reinterpret_cast<quint16*>(gray16.scanLine(y))[x] = quint16(y * 256 + x);
    ASSERT_TRUE(save(gray16, tmp.filePath("gray16.png"), "png"));
    QImage indexed(40, 30, QImage::Format_Indexed8);
    indexed.setColorCount(7);
    for (int i = 0; i < 7; ++i)
        indexed.setColor(i, qRgba(i * 40, 255 - i * 30, i * 11, i * 42));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            indexed.setPixel(x, y, uint((x + y) % 7));
    ASSERT_TRUE(save(indexed, tmp.filePath("palette_alpha.png"), "png"));
    // Left to Qt's readers with every alpha: flattened where they put it.
    ASSERT_TRUE(save(argb, tmp.filePath("rgba8.tiff"), "tiff"));
    ASSERT_TRUE(save(argb.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     tmp.filePath("rgba8_premultiplied.tiff"), "tiff"));
    ASSERT_TRUE(save(argb.scaled(64, 64), tmp.filePath("rgba8.ico"), "ico"));
    const QImage photo = argb.convertToFormat(QImage::Format_RGB32).scaled(301, 203);
    ASSERT_TRUE(save(photo, tmp.filePath("baseline.jpg"), "jpeg"));
    ASSERT_TRUE(save(photo, tmp.filePath("progressive.jpg"), "jpeg", true));
    ASSERT_TRUE(
        save(photo.convertToFormat(QImage::Format_Grayscale8), tmp.filePath("gray.jpg"), "jpeg"));
    ASSERT_TRUE(save(photo, tmp.filePath("qt.bmp"), "bmp"));
    ASSERT_TRUE(save(photo.convertToFormat(QImage::Format_Mono), tmp.filePath("mono.bmp"), "bmp"));
    for (const QString& name : QDir(tmp.path()).entryList(QDir::Files))
        files << tmp.filePath(name);

    // A few photographs where the system has them.
    for (const char* photoPath : {"/usr/share/backgrounds/mate/nature/Wood.jpg",
                                  "/usr/share/backgrounds/mate/abstract/Spring.png",
                                  "/usr/share/backgrounds/mate/abstract/"
                                  "Arc-Colors-Transparent-Wallpaper.png"})
        if (QFile::exists(photoPath)) files << QString::fromUtf8(photoPath);

    for (const QString& f : files) {
        expectSameAsQt(f);
        // Qt's reader takes only what the decoders leave to it; the rest compares the decoders.
        const bool leftToQt = f.endsWith(".gif") || f.endsWith(".ico") || f.endsWith(".tiff") ||
                              f.contains("rle") || f.endsWith("good/px6x4.bmp");
        RecordingSink sink;
        const int fd = openPictureFile(f);
        EXPECT_EQ(decodePicture(fd, sink),
                  leftToQt ? DecodeStatus::OtherFormat : DecodeStatus::Done)
            << f.toStdString();
        ::close(fd);
    }
}

TEST(PictureDecoder, RowsGoOutTopFirstOnceEachFromFileOrMemory) {
    for (const char* name : {"decode/bmp_24bit.bmp", "decode/bmp_24bit_top_down.bmp",
                             "decode/png_rgba8_interlaced.png", "decode/jpeg_422_progressive.jpg",
                             "decode/png_gray2.png"}) {
        SCOPED_TRACE(name);
        const QString path = data(QString::fromUtf8(name));
        RecordingSink fromFile;
        const int fd = openPictureFile(path);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(decodePicture(fd, fromFile), DecodeStatus::Done);
        ::close(fd);
        ASSERT_GT(fromFile.height, 0);
        std::vector<int> order(size_t(fromFile.height));
        for (int y = 0; y < fromFile.height; ++y)
            order[size_t(y)] = y;
        EXPECT_EQ(fromFile.rows, order);

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        RecordingSink fromMemory;
        EXPECT_EQ(decodePicture(bytes, fromMemory), DecodeStatus::Done);
        EXPECT_EQ(fromMemory.rows, order);
        EXPECT_EQ(fromMemory.row, fromFile.row); // the last row, the same either way

        // Read in short pieces between interrupted calls, as from a slow device under signals.
        RecordingSink interrupted;
        const int again = openPictureFile(path);
        ASSERT_GE(again, 0);
        {
            zumbrel::test::InterruptScope interrupt(again, 997);
            EXPECT_EQ(decodePicture(again, interrupted), DecodeStatus::Done);
            EXPECT_GT(zumbrel::test::InterruptScope::interruptions(), 0);
        }
        ::close(again);
        EXPECT_EQ(interrupted.rows, order);
        EXPECT_EQ(interrupted.row, fromFile.row);

        // A sink that refuses the picture gets no row.
        RecordingSink refusing;
        refusing.accept = false;
        EXPECT_EQ(decodePicture(bytes, refusing), DecodeStatus::TooLarge);
        EXPECT_TRUE(refusing.rows.empty());
    }
}

TEST(PictureDecoder, OnlyRegularFilesAreOpened) {
    QTemporaryDir tmp;
    const QString fifo = tmp.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = tmp.filePath("zero.jpg");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    for (const QString& path : {fifo, link, QStringLiteral("/dev/zero"), tmp.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(openPictureFile(path), -1); // at once: nothing writes to the FIFO
        EXPECT_EQ(openRegularFile(path), -1);
        const PictureLoad load = loadPicture(path);
        EXPECT_FALSE(load.has_value());
        EXPECT_EQ(load.status, DecodeStatus::NotPicture);
    }
    const int fd = openPictureFile(data("good/px6x4.png"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
}

TEST(PictureDecoder, HostilePicturesEndQuicklyWithTheirStatusInBoundedMemory) {
    QTemporaryDir tmp;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    // The same picture, baseline: it fits, but its scan holds a few blocks of it.
    QBuffer baseBuffer;
    baseBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&baseBuffer, "jpeg").write(small));
    QByteArray bigBaseline = baseBuffer.data();
    const qsizetype sof0 = bigBaseline.indexOf("\xFF\xC0");
    for (int i : {5, 7}) {
        bigBaseline[sof0 + i] = char(23170 >> 8);
        bigBaseline[sof0 + i + 1] = char(23170 & 0xFF);
    }

    // 1-bit PNGs of 23170 x 23170 with a few rows of data: interlaced (whose passes need the
    // whole picture besides the one shown) and plain.
    const QByteArray fewRows = pngChunk("IDAT", zlib(QByteArray(2898 * 4, '\0')));
    const QByteArray iend = pngChunk("IEND", {});
    const QByteArray hugeInterlaced = pngHeader(23170, 23170, 1, 0, 1) + fewRows + iend;
    const QByteArray hugePlain = pngHeader(23170, 23170, 1, 0, 0) + fewRows + iend;

    // A GIF declaring 23170 x 23170 with a few codes of data.
    QByteArray hugeGif("GIF89a");
    hugeGif += QByteArray("\x82\x5A\x82\x5A\x80\x00\x00", 7) + QByteArray(6, '\0');
    hugeGif += QByteArray("\x2C\0\0\0\0\x82\x5A\x82\x5A\x00\x02\x03\x44\x01\x05\x00\x3B", 17);

    // A PNG with 40 text chunks each inflating to 1 MB, and one with a 1 MB eXIf chunk after its
    // rows: the pixels are those of the plain picture.
    const QByteArray plain = read(data("good/px6x4.png"));
    const qsizetype firstIdat = plain.indexOf("IDAT") - 4;
    const qsizetype endChunk = plain.indexOf("IEND") - 4;
    QByteArray bomb = plain.left(firstIdat);
    const QByteArray ztxt =
        pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlib(QByteArray(1 << 20, 'x')));
    for (int i = 0; i < 40; ++i)
        bomb += ztxt;
    bomb += plain.mid(firstIdat);
    const QByteArray exif =
        plain.left(endChunk) +
        pngChunk("eXIf", QByteArray("MM\0\x2A", 4) + QByteArray((1 << 20) - 4, '\x11')) +
        plain.mid(endChunk);

    // A JPEG followed by 3 MB of other data, as phones append a video.
    QByteArray trailing = read(data("good/grad64x48.jpg"));
    QRandomGenerator gen(3);
    QByteArray noise(3 << 20, '\0');
    for (char& c : noise)
        c = char(gen.bounded(256));
    trailing += noise;

    // The widest picture accepted, and one pixel more.
    QImage wide(32767, 2, QImage::Format_RGB32);
    wide.fill(Qt::black);
    const QString widest = tmp.filePath(QStringLiteral("widest.png"));
    const QString tooWide = tmp.filePath(QStringLiteral("too_wide.png"));
    EXPECT_TRUE(save(wide, widest, "png"));
    EXPECT_TRUE(save(QImage(32768, 1, QImage::Format_Mono), tooWide, "png"));

    struct Case {
        QString path;
        DecodeStatus status;
        QString sameAs; // for pictures that load: the plain picture they must equal
    };
    const std::vector<Case> cases = {
        {data("bad/jpeg_progressive_23170_square.jpg"), DecodeStatus::TooLarge, {}},
        {widest, DecodeStatus::Done, {}},
        {tooWide, DecodeStatus::SideTooLarge, {}},
        {write(QStringLiteral("huge_baseline_few_blocks.jpg"), bigBaseline),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("huge_interlaced_1bit.png"), hugeInterlaced),
         DecodeStatus::TooLarge,
         {}},
        {write(QStringLiteral("huge_1bit_few_rows.png"), hugePlain), DecodeStatus::Damaged, {}},
        {write(QStringLiteral("huge.gif"), hugeGif), DecodeStatus::Damaged, {}},
        {data("bad/jpeg_scan_cut_end_marker_kept.jpg"), DecodeStatus::Damaged, {}},
        {data("bad/gif_pixels_cut_trailer_kept.gif"), DecodeStatus::Damaged, {}},
        {data("bad/png_rows_cut_end_chunk_kept.png"), DecodeStatus::Damaged, {}},
        {write(QStringLiteral("text_bomb.png"), bomb), DecodeStatus::Done, data("good/px6x4.png")},
        {write(QStringLiteral("exif_after_rows.png"), exif), DecodeStatus::Done,
         data("good/px6x4.png")},
        {write(QStringLiteral("trailing_data.jpg"), trailing), DecodeStatus::Done,
         data("good/grad64x48.jpg")},
        // Run-length data that stops before its last row, or never starts.
        {write(QStringLiteral("rle8_cut.bmp"),
               bmpFile(40, 4, 3, 8, 1, QByteArray("\x04\x10\x00\x00\x04\x80", 6))),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("rle4_cut_in_pixels.bmp"),
               bmpFile(40, 8, 2, 4, 2, QByteArray("\x08\x12\x00\x00\x00\x08\x12", 7))),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("rle8_16384_square_no_data.bmp"),
               bmpFile(40, 16384, 16384, 8, 1, {})),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("rle8_whole.bmp"),
               bmpFile(40, 4, 2, 8, 1,
                       QByteArray("\x04\x10\x00\x00\x00\x04\x01\x02\x03\x04\x00\x01", 12))),
         DecodeStatus::Done,
         {}},
        // OS/2 2.x headers, cut and whole.
        {write(QStringLiteral("os2_64_cut.bmp"), bmpFile(64, 4, 4, 24, 0, QByteArray(40, '\x7F'))),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("os2_16_cut.bmp"), bmpFile(16, 4, 4, 24, 0, QByteArray(40, '\x7F'))),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("os2_64_whole.bmp"),
               bmpFile(64, 4, 4, 24, 0, QByteArray(48, '\x7F'))),
         DecodeStatus::Done,
         {}},
        // Scans: a thousand are read, one more is refused, and so is a scan refining nothing.
        {write(QStringLiteral("scans_1000.jpg"), zumbrel::test::progressiveJpeg(8, 8, 3, 1000)),
         DecodeStatus::Done,
         {}},
        {write(QStringLiteral("scans_1001.jpg"), zumbrel::test::progressiveJpeg(8, 8, 3, 1001)),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("scan_repeated.jpg"),
               zumbrel::test::progressiveJpeg(64, 64, 1, 20, true)),
         DecodeStatus::Damaged,
         {}},
        {write(QStringLiteral("scans_20.jpg"), zumbrel::test::progressiveJpeg(64, 64, 1, 20)),
         DecodeStatus::Done,
         {}},
    };
    std::vector<Case> all = cases;
    // Every picture cut in half is refused.
    for (const char* name : {"good/grad64x48.jpg", "good/px6x4.png", "good/px6x4.bmp",
                             "good/grad64x48.gif", "decode/jpeg_422_progressive.jpg",
                             "decode/png_rgba8_interlaced.png", "decode/bmp_24bit_top_down.bmp"}) {
        const QByteArray whole = read(data(QString::fromUtf8(name)));
        const QString half = "half_" + QFileInfo(QString::fromUtf8(name)).fileName();
        all.push_back({write(half, whole.left(whole.size() / 2)), DecodeStatus::Damaged, {}});
    }
    // Bitmaps missing only their last bytes, read here and by Qt's reader (a 4-bit bitmap with a
    // newer header).
    for (const char* name : {"good/px6x4.bmp", "decode/bmp_8bit.bmp"}) {
        const QByteArray whole = read(data(QString::fromUtf8(name)));
        const QString cut = "cut_" + QFileInfo(QString::fromUtf8(name)).fileName();
        all.push_back({write(cut, whole.left(whole.size() - 2)), DecodeStatus::Damaged, {}});
    }

    for (const Case& c : all) {
        SCOPED_TRACE(c.path.toStdString());
        resetPeak();
        const PictureLoad load = loadPicture(c.path);
        EXPECT_EQ(load.status, c.status);
        EXPECT_EQ(load.has_value(), c.status == DecodeStatus::Done);
        if (!c.sameAs.isEmpty() && load.has_value()) {
            EXPECT_EQ(firstDifference(*load, *loadPicture(c.sameAs)), "");
        }
        // Nothing near the size the headers declare is ever touched.
        EXPECT_LE(peakMiB(), 256);
    }
    // The window's two messages for every refusal.
    for (const DecodeStatus memory : {DecodeStatus::TooLarge, DecodeStatus::OutOfMemory})
        EXPECT_EQ(pictureRefusal(memory, QStringLiteral("a.jpg")),
                  QString::fromUtf8("a.jpg メモリ不足のため、読み込めません。"));
    for (const DecodeStatus format :
         {DecodeStatus::NotPicture, DecodeStatus::Damaged, DecodeStatus::SideTooLarge})
        EXPECT_EQ(pictureRefusal(format, QStringLiteral("a.jpg")),
                  QString::fromUtf8("a.jpg ファイルの形式には対応しておりません。"));
}
