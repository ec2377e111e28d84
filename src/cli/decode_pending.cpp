// Until the decoders land: every picture goes to Qt's readers.
#include "platform/decode/picture_decoder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::platform {

// O_NONBLOCK keeps a FIFO from hanging the open; a failed open, a failed fstat or anything but a
// regular file gives -1.
int openPictureFile(const QByteArray& nativePath) {
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}
int openPictureFile(const QString& path) {
    return openPictureFile(QFile::encodeName(path));
}
// Both decoders answer OtherFormat for any input, so callers always fall back to Qt's readers.
DecodeStatus decodePicture(int, RowSink&) {
    return DecodeStatus::OtherFormat;
}
DecodeStatus decodePicture(QByteArrayView, RowSink&) {
    return DecodeStatus::OtherFormat;
}
QString pictureRefusal(DecodeStatus, const QString& fileName) {
    return fileName + QStringLiteral(" ファイルの形式には対応しておりません。");
}

} // namespace zumbrel::platform
