/*
 * Routes a picture, held in an open file or in memory, to the decoder its first eight bytes name,
 * and opens files for decoding only when they are regular files. openPicture opens without
 * blocking so that a FIFO cannot stall, checks the type with fstat, then turns blocking back on.
 * decodePicture wraps the descriptor or bytes in a ByteSource and hands it to decode. sizeRule is
 * the shared size check that the decoders call before they allocate.
 */
#include "platform/decode/picture_decoder.h"

#include "io/posix_io.h"
#include "messages/messages.h"
#include "platform/decode/decoders.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::platform {

namespace decode {

// The sides are checked before the product, so the product stays well inside qint64. Example:
// 32767 by 32767 at 4 bytes is 4,294,705,156, which exceeds the 2 GiB limit, so it gives TooLarge
// even though each side passes.
DecodeStatus sizeRule(qint64 width, qint64 height, qint64 ownBytes) {
    if (width < 1 || height < 1) return DecodeStatus::NotPicture;
    if (width > kMaxPictureSide || height > kMaxPictureSide) return DecodeStatus::SideTooLarge;
    if (ownBytes < 0 || width * height * 4 + ownBytes > kDecodeMemoryLimit)
        return DecodeStatus::TooLarge;
    return DecodeStatus::Done;
}

namespace {

// Once the first bytes name a format, whatever its decoder refuses is a damaged picture of it.
DecodeStatus damagedIfRefused(DecodeStatus status) {
    return status == DecodeStatus::NotPicture ? DecodeStatus::Damaged : status;
}

DecodeStatus decode(ByteSource& in, RowSink& sink) {
    // Nothing is consumed, so every decoder still starts at byte 0. An input under eight bytes is
    // NotPicture.
    if (!in.fill(8)) return DecodeStatus::NotPicture;
    const auto* p = in.data();
    if (p[0] == 0xFF && p[1] == 0xD8) return damagedIfRefused(decodeJpeg(in, sink));
    if (std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0) return damagedIfRefused(decodePng(in, sink));
    if (p[0] == 'B' && p[1] == 'M') return damagedIfRefused(decodeBmp(in, sink));
    // A complete GIF comes back as OtherFormat and passes through unchanged to Qt's reader.
    if (std::memcmp(p, "GIF8", 4) == 0) return damagedIfRefused(checkGif(in));
    return DecodeStatus::OtherFormat;
}

} // namespace
} // namespace decode

int openRegularFile(const QString& path) {
    return openPictureFile(QFile::encodeName(path));
}

int openPictureFile(const QString& path) {
    return openPictureFile(QFile::encodeName(path));
}

int openPictureFile(const QByteArray& nativePath) {
    return openPicture(nativePath).fd;
}

PictureFile openPicture(const QByteArray& nativePath) {
    PictureFile file;
    // Closing here means a refusal after a successful open leaves no descriptor behind.
    const auto refuse = [&file](PictureFile::Refusal why, int error = 0) {
        if (file.fd >= 0) ::close(file.fd);
        file.fd = -1;
        file.refusal = why;
        file.error = error;
        return file;
    };
    if (nativePath.isEmpty()) return refuse(PictureFile::Missing);
    // Without O_NONBLOCK opening a FIFO waits for a writer; its type is known only once open.
    file.fd = io::openFile(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return refuse(PictureFile::Missing);
        if (error == EACCES || error == EPERM) return refuse(PictureFile::Denied);
        return refuse(PictureFile::Other, error);
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return refuse(PictureFile::Other, errno);
    if (S_ISDIR(st.st_mode)) return refuse(PictureFile::Folder);
    if (!S_ISREG(st.st_mode)) return refuse(PictureFile::NotRegularFile);
    // Blocking is restored once the type is known, so later reads wait for data instead of failing
    // with EAGAIN.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(PictureFile::Other, errno);
    file.size = st.st_size;
    return file;
}

DecodeStatus decodePicture(int fd, RowSink& sink) {
    decode::ByteSource in(fd);
    return decode::decode(in, sink);
}

DecodeStatus decodePicture(QByteArrayView bytes, RowSink& sink) {
    decode::ByteSource in(bytes);
    return decode::decode(in, sink);
}

QString pictureRefusal(DecodeStatus status, const QString& fileName) {
    const bool memory = status == DecodeStatus::TooLarge || status == DecodeStatus::OutOfMemory;
    return memory ? msg::pictureOutOfMemory(fileName) : msg::pictureFormatUnsupported(fileName);
}

} // namespace zumbrel::platform
