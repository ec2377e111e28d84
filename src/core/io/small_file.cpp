/*
 * Reads a whole regular file into memory and refuses anything else or anything larger than
 * maxSize. The buffer starts at the size fstat gave and grows in steps of 4096 bytes, up to
 * maxSize + 1. Reaching that extra byte shows the file grew past the limit during the read.
 */
#include "io/small_file.h"

#include "io/posix_io.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::io {

SmallFile readSmallFile(const QString& path, qint64 maxSize) {
    const int fd =
        openFile(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {errno == ENOENT || errno == ENOTDIR ? SmallFile::Missing : SmallFile::Unusable, {}};
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    // Refuse to pull a huge file into memory.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSize)
        return {SmallFile::Unusable, {}};
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // Byte maxSize + 1 has arrived, so the file is larger than allowed.
            if (got >= maxSize + 1) return {SmallFile::Unusable, {}}; // grew while read
            bytes.resize(std::min<qsizetype>(maxSize + 1, got + 4096));
        }
        const Transfer t = readAll(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (t.error) return {SmallFile::Unusable, {}};
        got += qsizetype(t.bytes);
        // A short read with no error means the file ended.
        if (got < bytes.size()) break; // the end of the file
    }
    bytes.truncate(got);
    return {SmallFile::Read, bytes};
}

} // namespace zumbrel::io
