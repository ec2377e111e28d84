#include "platform/surface.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cstring>

namespace zumbrel::platform {
namespace {

quint32 le32(const QByteArray& d, qsizetype at) {
    if (at + 4 > d.size()) return 0;
    const auto* p = reinterpret_cast<const quint8*>(d.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}
quint16 le16(const QByteArray& d, qsizetype at) {
    if (at + 2 > d.size()) return 0;
    const auto* p = reinterpret_cast<const quint8*>(d.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// The decoders fill a truncated JPEG, GIF or uncompressed BMP with blank pixels instead of
// failing; these checks tell a complete file from a cut one by its structure.

// Entropy-coded data never holds FF D9 (FF bytes are stuffed), so a complete file has an end
// marker after its last start-of-scan marker.
bool jpegComplete(const QByteArray& d) {
    const qsizetype sos = d.lastIndexOf("\xFF\xDA");
    return sos >= 0 && d.indexOf("\xFF\xD9", sos + 2) >= 0;
}

// Walks the blocks up to the trailer; a block that runs past the end means a cut file.
bool gifComplete(const QByteArray& d) {
    const auto byte = [&](qsizetype i) { return quint8(d[i]); };
    qsizetype i = 13;
    if (d.size() < i) return false;
    if (byte(10) & 0x80) i += 3 * (qsizetype(2) << (byte(10) & 7));
    const auto skipSubBlocks = [&]() {
        while (i < d.size()) {
            const int len = byte(i++);
            if (len == 0) return true;
            i += len;
        }
        return false;
    };
    bool sawImage = false;
    while (i < d.size()) {
        const quint8 tag = byte(i++);
        if (tag == 0x3B) return sawImage;
        if (tag == 0x21) {
            if (++i > d.size() || !skipSubBlocks()) return false;
        } else if (tag == 0x2C) {
            if (i + 9 > d.size()) return false;
            const quint8 flags = byte(i + 8);
            i += 9;
            if (flags & 0x80) i += 3 * (qsizetype(2) << (flags & 7));
            if (++i > d.size() || !skipSubBlocks()) return false;
            sawImage = true;
        } else {
            return sawImage; // unknown block: whatever follows the first image is not ours to judge
        }
    }
    return false;
}

// Uncompressed bitmaps must hold every row their header declares.
bool bmpComplete(const QByteArray& d) {
    if (d.size() < 30) return false;
    const quint32 offBits = le32(d, 10);
    const quint32 headerSize = le32(d, 14);
    qint64 w = 0, h = 0;
    int bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        w = le16(d, 18);
        h = le16(d, 20);
        bits = le16(d, 24);
    } else {
        w = qint32(le32(d, 18));
        h = qint32(le32(d, 22));
        bits = le16(d, 28);
        compression = le32(d, 30);
    }
    if (compression != 0 && compression != 3) return true; // RLE and others: the decoder checks
    if (qAbs(w) > 65535 || qAbs(h) > 65535) return false;  // far beyond what is supported
    const qint64 stride = ((qAbs(w) * bits + 31) / 32) * 4;
    return qint64(offBits) + stride * qAbs(h) <= d.size();
}

bool formatAllowed(const QByteArray& fmt) {
    return fmt == "bmp" || fmt == "dib" || fmt == "jpeg" || fmt == "jpg" || fmt == "gif" ||
           fmt == "ico" || fmt == "cur" || fmt == "png";
}

} // namespace

std::optional<QImage> loadPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The structure checks look at the whole file through a mapping that is released before
    // decoding, so a large photograph's file bytes and its decoded pixels are never held at once.
    {
        const qint64 size = file.size();
        uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
        QByteArray whole;
        if (mapped)
            whole = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
        else
            whole = file.readAll();
        QBuffer probe(&whole);
        probe.open(QIODevice::ReadOnly);
        const QByteArray fmt = QImageReader::imageFormat(&probe).toLower();
        bool complete = true;
        if (fmt == "jpeg" || fmt == "jpg")
            complete = jpegComplete(whole);
        else if (fmt == "gif")
            complete = gifComplete(whole);
        else if (fmt == "bmp")
            complete = bmpComplete(whole);
        probe.close();
        whole.clear();
        if (mapped) file.unmap(mapped);
        if (!formatAllowed(fmt) || !complete) return std::nullopt;
        file.seek(0);
    }

    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImageReader::setAllocationLimit(kPictureAllocationLimitMB);
    if (!formatAllowed(reader.format().toLower())) return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 32767 || size.height() > 32767)) return std::nullopt;
    QImage img;
    if (!reader.read(&img) || img.isNull()) return std::nullopt;
    if (img.width() > 32767 || img.height() > 32767) return std::nullopt;
    // Transparent pixels show the white background of the picture box.
    if (img.hasAlphaChannel()) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage copyRect(const QImage& src, const QRect& r) {
    return src.copy(r);
}

engine::PixelBlock readPixelBlock(const QImage& picture) {
    const QImage img =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    engine::PixelBlock b;
    b.W = img.width();
    b.H = img.height();
    b.S = engine::rowStride(b.W);
    b.bytes = QByteArray(b.S * b.H, Qt::Uninitialized);
    auto* out = reinterpret_cast<quint8*>(b.bytes.data());
    for (int y = 0; y < b.H; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        quint8* o = out + qsizetype(b.H - 1 - y) * b.S;
        for (int x = 0; x < b.W; ++x) {
            const QRgb px = row[x];
            *o++ = quint8(qBlue(px));
            *o++ = quint8(qGreen(px));
            *o++ = quint8(qRed(px));
        }
        std::memset(o, 0, size_t(out + qsizetype(b.H - y) * b.S - o)); // row padding
    }
    return b;
}

engine::PixelBlock pixelView(const QImage& picture) {
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN ||
        (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32))
        return readPixelBlock(picture);
    engine::PixelBlock b;
    b.W = picture.width();
    b.H = picture.height();
    b.S = picture.bytesPerLine();
    b.pixelBytes = 4; // 0xAARRGGBB in native order: blue, green, red, alpha on little-endian
    b.bottomUp = false;
    b.bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(picture.constBits()), b.S * b.H);
    return b;
}

bool saveBmp(const QImage& picture, const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) return false;
    return writeFileAtomically(path, bytes);
}

} // namespace zumbrel::platform
