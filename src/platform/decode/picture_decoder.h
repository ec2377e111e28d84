// Decoding picture files into rows of 4-byte pixels, without Qt Gui: the one way pictures come in.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace zumbrel::platform {

// Every buffer a decode allocates (the sink's picture, the decoder's own) stays within this.
inline constexpr qint64 kDecodeMemoryLimit = qint64(2) << 30;

// How a decode ended. The window gives the format message for every refusal but the two memory
// ones; the tool says which it was.
enum class DecodeStatus {
    Done,         // every row was delivered
    NotPicture,   // not a picture of a format read here, or not a regular file
    Damaged,      // a picture of a format read here, damaged or cut: the decoder's finding
    SideTooLarge, // a side passes kMaxPictureSide
    TooLarge,     // its buffers would pass the memory limit: nothing allocated
    OutOfMemory,  // an allocation failed
    OtherFormat,  // a picture format left to Qt's readers (GIF, ICO, compressed BMP, ...)
};

// Where decoded rows go. Rows arrive top row first, each once and in order, as width pixels of
// 4 bytes: blue, green, red, 0xFF; transparency is already flattened onto white.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The picture's size, before any row; false refuses the picture as TooLarge.
    virtual bool start(int width, int height) = 0;
    // Right before start(): the bytes the decoder is about to allocate for itself (within the
    // memory limit). A sink that shares memory with other decodes may wait here for its share.
    virtual void reserve(qint64 decoderBytes) { (void)decoderBytes; }
    // Where row y is to be written (width * 4 bytes); valid until rowDone(y).
    virtual std::uint8_t* rowBuffer(int y) = 0;
    virtual void rowDone(int y) = 0;
    // Polled during long decodes (from the decoding thread): true ends the decode unfinished.
    virtual bool cancelled() const { return false; }
};

// A colour with alpha drawn over white, as the raster engine does it: premultiplied with
// rounding, then the white background's share added.
inline std::uint8_t overWhite(unsigned c, unsigned a) {
    const unsigned t = c * a;
    return std::uint8_t(((t + (t >> 8) + 0x80) >> 8) + 255 - a);
}

// The largest side accepted; a larger picture is outside the supported range (SideTooLarge).
inline constexpr int kMaxPictureSide = 32767;

// Opens a picture file for decoding: a regular file only (a FIFO, device or folder is refused
// at once, never read or waited on). Returns a file descriptor, or -1.
int openPictureFile(const QString& path);
int openPictureFile(const QByteArray& nativePath);

// A picture file opened as openPictureFile does, or why not.
struct PictureFile {
    enum Refusal { None, Missing, Denied, Folder, NotRegularFile, Other };
    int fd = -1;
    Refusal refusal = None;
    int error = 0;   // errno, for Other
    qint64 size = 0; // bytes, when opened
};
PictureFile openPicture(const QByteArray& nativePath);
// The same rule for any file read whole (texts): a regular file, opened without waiting.
int openRegularFile(const QString& path);

// Decodes the picture in an open file (the descriptor stays open) or in memory. A cut picture
// is Damaged even when some rows were already delivered; data after a complete picture is
// ignored.
// Decoding starts at the start of the file, whatever the descriptor's offset, and leaves that
// offset alone. A GIF is checked here (its first image must hold every pixel it declares) and then
// left to Qt's reader as OtherFormat.
DecodeStatus decodePicture(int fd, RowSink& sink);
DecodeStatus decodePicture(QByteArrayView bytes, RowSink& sink);

// The message for a refused picture, the file name in front: the memory message for TooLarge and
// OutOfMemory, the format message otherwise.
QString pictureRefusal(DecodeStatus status, const QString& fileName);

} // namespace zumbrel::platform
