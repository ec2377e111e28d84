#include "platform/drawing_files.h"

#include "io/atomic_file.h"

#include <QFile>
#include <QIODevice>
#include <QImageWriter>
#include <QtEndian>

#include <cerrno>

namespace zumbrel::platform {
namespace {

// Pieces of about this size go to the file at once.
constexpr qsizetype kPiece = qsizetype(1) << 20;

// A device that writes through a FileWriter, for Qt's picture writers. A failed write is kept
// here and told to the writer as done: libpng's error path would lose the writer's row buffer,
// and nothing more is written once one write has failed.
class FileWriterDevice final : public QIODevice {
public:
    explicit FileWriterDevice(io::FileWriter& file) : m_file(file) { open(WriteOnly); }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!m_failed) m_failed = !m_file.write(data, size);
        return size;
    }

private:
    io::FileWriter& m_file;
    bool m_failed = false;
};

template <typename T> void put(QByteArray& bytes, T value) {
    char le[sizeof(T)];
    qToLittleEndian(value, le);
    bytes.append(le, sizeof le);
}

// The file and info headers as Qt's BMP writer lays them for a 24-bit picture.
QByteArray bmpHeaders(const QImage& picture, quint32 rowBytes) {
    constexpr quint32 kHeaders = 14 + 40;
    const quint32 imageBytes = rowBytes * quint32(picture.height());
    QByteArray h;
    h.append("BM", 2);
    put<quint32>(h, kHeaders + imageBytes);
    put<quint32>(h, 0);
    put<quint32>(h, kHeaders);
    put<quint32>(h, 40);
    put<qint32>(h, picture.width());
    put<qint32>(h, picture.height());
    put<quint16>(h, 1);
    put<quint16>(h, 24);
    put<quint32>(h, 0); // uncompressed
    put<quint32>(h, imageBytes);
    put<qint32>(h, picture.dotsPerMeterX() ? picture.dotsPerMeterX() : 2834);
    put<qint32>(h, picture.dotsPerMeterY() ? picture.dotsPerMeterY() : 2834);
    put<quint32>(h, 0);
    put<quint32>(h, 0);
    return h;
}

// Bottom row first, blue, green, red, each row padded to four bytes.
bool writeBmp(const QImage& drawn, io::FileWriter& file) {
    const QImage picture =
        drawn.format() == QImage::Format_RGB32 || drawn.format() == QImage::Format_ARGB32
            ? drawn
            : drawn.convertToFormat(QImage::Format_RGB32);
    const quint32 rowBytes = (quint32(picture.width()) * 3 + 3) / 4 * 4;
    QByteArray piece = bmpHeaders(picture, rowBytes);
    piece.reserve(qMax(kPiece, qsizetype(rowBytes)) + rowBytes);
    for (int y = picture.height() - 1; y >= 0; --y) {
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const qsizetype at = piece.size();
        piece.resize(at + qsizetype(rowBytes));
        char* d = piece.data() + at;
        for (int x = 0; x < picture.width(); ++x) {
            *d++ = char(qBlue(src[x]));
            *d++ = char(qGreen(src[x]));
            *d++ = char(qRed(src[x]));
        }
        std::fill(d, piece.data() + piece.size(), '\0');
        if (piece.size() >= kPiece) {
            if (!file.write(piece.constData(), piece.size())) return false;
            piece.resize(0);
        }
    }
    return file.write(piece.constData(), piece.size());
}

} // namespace

int writeDrawing(const QImage& picture, const QByteArray& nativePath, bool png) {
    io::FileWriter file(nativePath);
    if (!file.open()) return file.error();
    bool written = false;
    if (png) {
        FileWriterDevice device(file);
        QImageWriter writer(&device, "png");
        written = writer.write(picture) && !device.failed();
    } else {
        written = writeBmp(picture, file);
    }
    if (written && file.commit()) return 0;
    return file.error() ? file.error() : EIO;
}

bool saveBmp(const QImage& picture, const QString& path) {
    return writeDrawing(picture, QFile::encodeName(path), false) == 0;
}

} // namespace zumbrel::platform
