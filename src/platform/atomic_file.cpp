#include "platform/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::platform {

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.isDir()) return false;
    if (info.exists() && !info.isFile()) {
        // A device or a pipe (/dev/null, a FIFO) is written directly: renaming a file over it
        // would replace the device itself.
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
               f.write(bytes) == bytes.size();
    }
    QSaveFile f(path);
    // Unbuffered, so a failed write is seen here: a buffered flush failing inside commit() is
    // not always reported, and the cut file would replace the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            f.cancelWriting();
            return false;
        }
        done += n;
    }
    if (f.error() != QFileDevice::NoError) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace zumbrel::platform

namespace zumbrel::platform {

FileWriter::FileWriter(QByteArray nativePath) : m_path(std::move(nativePath)) {}

FileWriter::~FileWriter() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
}

bool FileWriter::fail() {
    if (m_errno == 0) m_errno = errno != 0 ? errno : EIO;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
    return false;
}

bool FileWriter::open() {
    errno = 0;
    if (m_path.isEmpty() || m_path.contains('\0')) {
        errno = ENOENT;
        return fail();
    }
    struct stat st {};
    const bool exists = ::stat(m_path.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return fail();
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: renaming a file over it would replace the device itself.
        m_fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return m_fd >= 0 || fail();
    }
    // A link to a file is kept as a link: its file is the one replaced, as saves do.
    m_target = m_path;
    struct stat lst {};
    if (::lstat(m_path.constData(), &lst) == 0 && S_ISLNK(lst.st_mode) && exists) {
        if (char* real = ::realpath(m_path.constData(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }
    const qsizetype slash = m_target.lastIndexOf('/');
    m_temp = (slash < 0 ? QByteArray() : m_target.left(slash + 1)) + '.' +
             m_target.mid(slash + 1).left(200) + ".XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_temp.clear();
        return fail();
    }
    // The new file gets the old one's permissions, or those a new file would get.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) return fail();
    return true;
}

bool FileWriter::write(const char* data, qint64 size) {
    if (m_fd < 0) return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(qMin<qint64>(size, qint64(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail();
        data += n;
        size -= n;
    }
    return true;
}

bool FileWriter::commit() {
    if (m_fd < 0) return false;
    if (m_temp.isEmpty()) {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 || fail();
    }
    // On disk before the rename, so a crash leaves the old file or the whole new one.
    if (::fsync(m_fd) != 0) return fail();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) return fail();
    if (::rename(m_temp.constData(), m_target.constData()) != 0) return fail();
    m_temp.clear();
    return true;
}

} // namespace zumbrel::platform
