#include "platform/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>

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
