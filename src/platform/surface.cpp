#include "platform/surface.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace zumbrel::platform {
namespace {

// Decodes into the picture that is shown: the rows are its scan lines. A large picture's pixels
// live in memory asking for huge pages: first touching a photograph's 70 MB page by page costs
// more than decoding it.
class ImageSink : public RowSink {
public:
    bool start(int width, int height) override {
        if (qint64(width) * height * 4 > kDecodeMemoryLimit) return false;
        const qsizetype stride = qsizetype(width) * 4;
        const size_t bytes = size_t(stride) * size_t(height);
        if (bytes >= kHugeFrom) {
            const size_t mapped = (bytes + kHuge - 1) / kHuge * kHuge;
            void* p =
                ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return false;
            ::madvise(p, mapped, MADV_HUGEPAGE);
            auto* info = new Mapping{p, mapped};
            m_image = QImage(static_cast<uchar*>(p), width, height, stride, QImage::Format_RGB32,
                             &ImageSink::unmap, info);
            if (m_image.isNull()) {
                unmap(info);
                return false;
            }
        } else {
            m_image = QImage(width, height, QImage::Format_RGB32);
            if (m_image.isNull()) return false;
        }
        m_bits = m_image.bits();
        m_stride = m_image.bytesPerLine();
        return true;
    }
    std::uint8_t* rowBuffer(int y) override { return m_bits + qsizetype(y) * m_stride; }
    void rowDone(int) override {}
    QImage take() { return std::exchange(m_image, QImage()); }

private:
    static constexpr size_t kHuge = size_t(2) << 20;
    static constexpr size_t kHugeFrom = size_t(8) << 20;
    struct Mapping {
        void* address;
        size_t length;
    };
    static void unmap(void* info) {
        auto* m = static_cast<Mapping*>(info);
        ::munmap(m->address, m->length);
        delete m;
    }

    QImage m_image;
    std::uint8_t* m_bits = nullptr;
    qsizetype m_stride = 0;
};

bool formatAllowed(const QByteArray& fmt) {
    return fmt == "bmp" || fmt == "dib" || fmt == "jpeg" || fmt == "jpg" || fmt == "gif" ||
           fmt == "ico" || fmt == "cur" || fmt == "png";
}

// The formats the decoders leave to Qt (GIF, ICO, compressed BMP): read whole, then flattened.
PictureLoad loadWithQt(int fd) {
    PictureLoad result;
    QFile file;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !file.open(fd, QIODevice::ReadOnly)) return result;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImageReader::setAllocationLimit(int(kDecodeMemoryLimit >> 20));
    if (!formatAllowed(reader.format().toLower())) return result;
    const QSize size = reader.size();
    if (size.isValid()) {
        if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return result;
        if (qint64(size.width()) * size.height() * 4 > kDecodeMemoryLimit) {
            result.status = DecodeStatus::TooLarge;
            return result;
        }
    }
    QImage img;
    if (!reader.read(&img) || img.isNull()) return result;
    if (img.width() > kMaxPictureSide || img.height() > kMaxPictureSide) return result;
    result.picture = onWhite(img);
    result.status = DecodeStatus::Done;
    return result;
}

} // namespace

QImage onWhite(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, picture);
    p.end();
    return flat;
}

PictureLoad loadPicture(const QString& path) {
    PictureLoad result;
    const int fd = openPictureFile(path);
    if (fd < 0) return result;
    ImageSink sink;
    result.status = decodePicture(fd, sink);
    if (result.status == DecodeStatus::Done)
        result.picture = sink.take();
    else if (result.status == DecodeStatus::OtherFormat)
        result = loadWithQt(fd);
    ::close(fd);
    return result;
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
