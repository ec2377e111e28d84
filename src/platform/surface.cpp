#include "platform/surface.h"

#include "io/posix_io.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zumbrel::platform {
namespace {

constexpr size_t kHuge = size_t(2) << 20;
constexpr size_t kHugeFrom = size_t(8) << 20;

struct Mapping {
    void* address;
    size_t length;
};
void unmap(void* info) {
    auto* m = static_cast<Mapping*>(info);
    ::munmap(m->address, m->length);
    delete m;
}

} // namespace

QImage hugePageImage(QSize size) {
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(stride) * size_t(std::max(size.height(), 0));
    if (bytes < kHugeFrom) return QImage(size, QImage::Format_RGB32);
    const size_t mapped = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return QImage();
    ::madvise(p, mapped, MADV_HUGEPAGE);
    auto* info = new Mapping{p, mapped};
    QImage image(static_cast<uchar*>(p), size.width(), size.height(), stride, QImage::Format_RGB32,
                 &unmap, info);
    if (image.isNull()) unmap(info);
    return image;
}

namespace {

// Decodes into the picture that is shown: the rows are its scan lines.
class ImageSink : public RowSink {
public:
    explicit ImageSink(const std::atomic_bool* cancel) : m_cancel(cancel) {}
    bool start(int width, int height) override {
        if (qint64(width) * height * 4 > kDecodeMemoryLimit) return false;
        m_image = hugePageImage(QSize(width, height));
        if (m_image.isNull()) return false;
        m_bits = m_image.bits();
        m_stride = m_image.bytesPerLine();
        return true;
    }
    std::uint8_t* rowBuffer(int y) override { return m_bits + qsizetype(y) * m_stride; }
    void rowDone(int) override {}
    bool cancelled() const override { return m_cancel && m_cancel->load(); }
    QImage take() { return std::exchange(m_image, QImage()); }

private:
    const std::atomic_bool* m_cancel;
    QImage m_image;
    std::uint8_t* m_bits = nullptr;
    qsizetype m_stride = 0;
};

bool formatAllowed(const QByteArray& fmt) {
    return fmt == "bmp" || fmt == "dib" || fmt == "jpeg" || fmt == "jpg" || fmt == "gif" ||
           fmt == "ico" || fmt == "cur" || fmt == "png" || fmt == "webp" || fmt == "tif" ||
           fmt == "tiff";
}

// The decoding buffer Qt's TIFF reader takes beside the picture: one strip or tile, decoded.
struct TiffBlock {
    quint64 bytes = 0;
};

// Whether every block a TIFF file's first directory points at (its tag values and its strips
// or tiles) lies inside the file. Qt's reader shows a file cut after its pixels as far as they
// go, or without the tags it lost; such a file is refused instead.
std::optional<TiffBlock> tiffWhole(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    const quint64 size = quint64(st.st_size);
    uchar head[16] = {};
    if (io::readAllAt(fd, head, sizeof head, 0).bytes < 8) return std::nullopt;
    const bool little = head[0] == 'I';
    const auto number = [little](const uchar* p, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint64(p[little ? i : bytes - 1 - i]) << (8 * i);
        return v;
    };
    const bool big = number(head + 2, 2) == 43; // BigTIFF: 8-byte offsets and counts
    const int word = big ? 8 : 4;
    const quint64 ifd = number(head + (big ? 8 : 4), word);
    uchar countBytes[8] = {};
    if (ifd >= size ||
        io::readAllAt(fd, countBytes, size_t(big ? 8 : 2), qint64(ifd)).bytes != (big ? 8u : 2u))
        return std::nullopt;
    const quint64 count = number(countBytes, big ? 8 : 2);
    const int entrySize = big ? 20 : 12;
    const quint64 entriesAt = ifd + (big ? 8 : 2);
    if (count == 0 || count > 4096 || entriesAt + count * quint64(entrySize) > size)
        return std::nullopt;
    QByteArray entries(qsizetype(count) * entrySize, Qt::Uninitialized);
    if (io::readAllAt(fd, entries.data(), size_t(entries.size()), qint64(entriesAt)).bytes !=
        size_t(entries.size()))
        return std::nullopt;
    static constexpr int typeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    // The values of a tag as numbers: inline or read from their place in the file.
    const auto values = [&](const uchar* e, QList<quint64>* out) {
        const quint64 type = number(e + 2, 2), n = number(e + 4, word);
        const int unit = type < std::size(typeSize) ? typeSize[type] : 0;
        // Out of line, the values must lie inside the file: checked before anything is read.
        const quint64 length = n * quint64(unit), at = number(e + 4 + word, word);
        if (unit == 0 || n > size || (length > quint64(word) && (at > size || length > size - at)))
            return false;
        if (!out) return true;
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        if (length <= quint64(word))
            std::memcpy(bytes.data(), e + 4 + word, size_t(length));
        else if (io::readAllAt(fd, bytes.data(), size_t(length), qint64(at)).bytes != length)
            return false;
        for (qsizetype i = 0; i < bytes.size(); i += unit)
            out->append(number(reinterpret_cast<const uchar*>(bytes.constData()) + i, unit));
        return true;
    };
    QList<quint64> offsets, lengths, width, height, rows, tileWidth, tileHeight, bits, samples;
    for (quint64 i = 0; i < count; ++i) {
        const uchar* e =
            reinterpret_cast<const uchar*>(entries.constData()) + i * quint64(entrySize);
        // Strip or tile offsets and byte counts, and the block's layout: read; the other tags'
        // values checked.
        QList<quint64>* v = nullptr;
        switch (number(e, 2)) {
        case 256:
            v = &width;
            break;
        case 257:
            v = &height;
            break;
        case 258:
            v = &bits;
            break;
        case 273:
        case 324:
            v = &offsets;
            break;
        case 277:
            v = &samples;
            break;
        case 278:
            v = &rows;
            break;
        case 279:
        case 325:
            v = &lengths;
            break;
        case 322:
            v = &tileWidth;
            break;
        case 323:
            v = &tileHeight;
            break;
        }
        if (!values(e, v)) return std::nullopt;
    }
    if (offsets.isEmpty() || offsets.size() != lengths.size()) return std::nullopt;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        if (offsets[i] > size || lengths[i] > size - offsets[i]) return std::nullopt;
    // Sides beyond the range are refused before this counts; the defaults are the TIFF's own.
    const auto first = [](const QList<quint64>& v, quint64 otherwise) {
        return std::min<quint64>(v.value(0, otherwise), quint64(kMaxPictureSide) + 1);
    };
    const quint64 h = first(height, 0);
    const quint64 pixels = tileWidth.isEmpty() ? first(width, 0) * std::min(first(rows, h), h)
                                               : first(tileWidth, 0) * first(tileHeight, 0);
    const quint64 bitsPerPixel =
        std::min<quint64>(bits.value(0, 1), 64) * std::min<quint64>(samples.value(0, 1), 16);
    return TiffBlock{pixels * ((bitsPerPixel + 7) / 8)};
}

// Qt's TIFF plugin leaves libtiff's notes ("Bogus StripByteCounts", unknown tags) to be printed
// on standard error, which carries only the programs' own messages; the file is judged by the
// read's result.
void quietTiffLibrary() {
    void* library = ::dlopen("libtiff.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    using SetHandler = void* (*)(void*);
    for (const char* name : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"})
        if (const auto set = reinterpret_cast<SetHandler>(::dlsym(library, name))) set(nullptr);
    ::dlclose(library);
}

// What Qt's reader of the format holds at once for a picture, known from the file's first bytes
// before it reads: a TIFF's one decoded block (tiffBlock) beside the picture; an icon's first
// image, when a PNG, has a size of its own and is held as file bytes too; an animation is drawn
// on a canvas beside its frame. 0 when not known.
qint64 qtReaderBytes(const QByteArray& format, int fd, QSize size, quint64 tiffBlock) {
    uchar head[40] = {};
    const std::size_t got = io::readAllAt(fd, head, sizeof head, 0).bytes;
    const auto little = [](const uchar* p, int bytes) {
        qint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | p[i];
        return v;
    };
    qint64 copies = 1, besides = 0;
    if (format == "tif" || format == "tiff") {
        besides = qint64(std::min<quint64>(tiffBlock, quint64(kDecodeMemoryLimit) + 1));
    } else if ((format == "ico" || format == "cur") && got >= 22) {
        // The first image is the one read; its own size counts when it is a PNG.
        uchar png[24] = {};
        if (io::readAllAt(fd, png, sizeof png, little(head + 18, 4)).bytes == sizeof png &&
            std::memcmp(png, "\x89PNG\r\n\x1A\n", 8) == 0 &&
            std::memcmp(png + 12, "IHDR", 4) == 0) {
            const auto big = [](const uchar* p) {
                return qint64(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
            };
            size = QSize(int(std::min<qint64>(big(png + 16), INT_MAX)),
                         int(std::min<qint64>(big(png + 20), INT_MAX)));
            besides = little(head + 14, 4);
        }
    } else if (format == "webp" && got >= 30 && std::memcmp(head + 12, "VP8X", 4) == 0 &&
               (head[20] & 0x02)) {
        size = QSize(int(little(head + 24, 3) + 1), int(little(head + 27, 3) + 1));
        copies = 2;
    }
    // Sides beyond the range are the reader's to refuse, as for other pictures of its format.
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return 0;
    return copies * size.width() * size.height() * 4 + besides;
}

// Flattens a picture with 4 bytes a pixel onto white where it lies, with onWhite's arithmetic:
// the load then holds one full picture, not two. False for the other layouts.
bool flattenInPlace(QImage& img) {
    const QImage::Format format = img.format();
    if (format == QImage::Format_RGB32) return true;
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = row[x];
            const unsigned a = unsigned(qAlpha(c));
            const auto flat = [premultiplied, a](int v) {
                return premultiplied ? int(std::min(255u, unsigned(v) + 255 - a))
                                     : int(overWhite(unsigned(v), a));
            };
            row[x] = qRgb(flat(qRed(c)), flat(qGreen(c)), flat(qBlue(c)));
        }
    }
    return img.reinterpretAsFormat(QImage::Format_RGB32);
}

// The formats the decoders leave to Qt (GIF, ICO, compressed BMP, WebP, TIFF): read whole, then
// flattened.
PictureLoad loadWithQt(int fd, const std::function<void(qint64)>& reserve) {
    PictureLoad result;
    QFile file;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !file.open(fd, QIODevice::ReadOnly)) return result;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImageReader::setAllocationLimit(int(kDecodeMemoryLimit >> 20));
    const QByteArray format = reader.format().toLower();
    if (!formatAllowed(format)) return result;
    // A format Qt reads: what fails from here on is the picture's own fault.
    result.status = DecodeStatus::Damaged;
    quint64 tiffBlock = 0;
    if (format == "tif" || format == "tiff") {
        const std::optional<TiffBlock> whole = tiffWhole(fd);
        if (!whole) return result;
        tiffBlock = whole->bytes;
        quietTiffLibrary();
    }
    const QSize size = reader.size();
    if (size.isValid()) {
        if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
            result.status = DecodeStatus::SideTooLarge;
            return result;
        }
        if (qint64(size.width()) * size.height() * 4 > kDecodeMemoryLimit) {
            result.status = DecodeStatus::TooLarge;
            return result;
        }
    }
    const qint64 readerBytes =
        std::max(qtReaderBytes(format, fd, size, tiffBlock),
                 size.isValid() ? qint64(size.width()) * size.height() * 4 : qint64(0));
    if (readerBytes > kDecodeMemoryLimit) {
        result.status = DecodeStatus::TooLarge;
        return result;
    }
    if (reserve) reserve(readerBytes);
    QImage img;
    if (!reader.read(&img) || img.isNull()) {
        // Qt tells a failed allocation from damage by no error of its own: a picture whose
        // buffers cannot be had now is out of memory, not damaged.
        if (readerBytes > 0 &&
            !std::unique_ptr<char[]>(new (std::nothrow) char[size_t(readerBytes)]))
            result.status = DecodeStatus::OutOfMemory;
        return result;
    }
    if (img.width() > kMaxPictureSide || img.height() > kMaxPictureSide) {
        result.status = DecodeStatus::SideTooLarge;
        return result;
    }
    // One budget for the load: a picture in another layout is copied, and the copy must fit
    // beside Qt's buffer.
    if (!flattenInPlace(img)) {
        if (img.sizeInBytes() + qint64(img.width()) * img.height() * 4 > kDecodeMemoryLimit) {
            result.status = DecodeStatus::TooLarge;
            return result;
        }
        img = onWhite(img);
        if (img.isNull()) {
            result.status = DecodeStatus::OutOfMemory;
            return result;
        }
    }
    result.picture = std::move(img);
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

PictureLoad loadPicture(const QString& path, const std::atomic_bool* cancel,
                        const std::function<void(qint64)>& reserve) {
    PictureLoad result;
    const int fd = openPictureFile(path);
    if (fd < 0) return result;
    ImageSink sink(cancel);
    result.status = decodePicture(fd, sink);
    if (result.status == DecodeStatus::Done)
        result.picture = sink.take();
    else if (result.status == DecodeStatus::OtherFormat)
        result = loadWithQt(fd, reserve);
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

engine::PixelView pixelView(const QImage& picture) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "0xAARRGGBB must read blue, green, red");
    Q_ASSERT(picture.isNull() || picture.format() == QImage::Format_RGB32 ||
             picture.format() == QImage::Format_ARGB32);
    if (picture.isNull()) return {};
    return {picture.width(), picture.height(), picture.bytesPerLine(), picture.constBits()};
}

std::optional<QImage> pictureArea(const QImage& picture, const engine::AreaSelection& area) {
    const std::optional<QRect> r = engine::areaRect(area, picture.width(), picture.height());
    if (!r) return std::nullopt;
    if (*r == picture.rect()) return picture;
    return copyRect(picture, *r);
}

} // namespace zumbrel::platform
