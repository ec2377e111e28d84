#include "platform/decode/picture_decoder.h"

#include "command/messages.h"
#include "platform/decode/decoders.h"

#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::platform {

namespace decode {

DecodeStatus sizeRule(qint64 width, qint64 height, qint64 ownBytes) {
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return DecodeStatus::NotPicture;
    if (ownBytes < 0 || width * height * 4 + ownBytes > kDecodeMemoryLimit)
        return DecodeStatus::TooLarge;
    return DecodeStatus::Done;
}

namespace {

DecodeStatus decode(ByteSource& in, RowSink& sink) {
    if (!in.fill(8)) return DecodeStatus::NotPicture;
    const auto* p = in.data();
    if (p[0] == 0xFF && p[1] == 0xD8) return decodeJpeg(in, sink);
    if (std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0) return decodePng(in, sink);
    if (p[0] == 'B' && p[1] == 'M') return decodeBmp(in, sink);
    if (std::memcmp(p, "GIF8", 4) == 0) return checkGif(in);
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
    if (nativePath.isEmpty()) return -1;
    // Without O_NONBLOCK opening a FIFO waits for a writer; its type is known only once open.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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
    return status == DecodeStatus::TooLarge ? command::msg::pictureOutOfMemory(fileName)
                                            : command::msg::pictureFormatUnsupported(fileName);
}

} // namespace zumbrel::platform
