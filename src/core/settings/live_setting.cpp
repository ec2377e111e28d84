#include "settings/live_setting.h"

#include "text/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::settings {
namespace {
constexpr qint64 kMaxSize = 4096; // two short lines; anything larger is not ours
constexpr QStringView kKey = u"AutoConvert=";
} // namespace

QString liveSettingPath(const QString& iniPath) {
    return QFileInfo(iniPath).dir().filePath(QStringLiteral("ZumbrelLive.ini"));
}

QByteArray liveSettingBytes(bool on) {
    return on ? QByteArrayLiteral("[Live]\r\nAutoConvert=True\r\n")
              : QByteArrayLiteral("[Live]\r\nAutoConvert=False\r\n");
}

bool readLiveSetting(const QString& path) {
    // Without blocking on a pipe, and only a regular file, judged on the open file itself.
    const int fd =
        ::open64(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSize) return false;
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (bytes.size() > kMaxSize) return false;
    bool on = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(kKey, Qt::CaseInsensitive)) continue;
        const QString value = line.mid(kKey.size()).trimmed();
        bool number = false;
        const int n = value.toInt(&number);
        on = value.compare(u"True", Qt::CaseInsensitive) == 0 || (number && n != 0);
    }
    return on;
}

bool writeLiveSetting(const QString& path, bool on) {
    return text::writeFileAtomically(path, liveSettingBytes(on),
                                     text::ReadOnlyFolder::WriteInPlace);
}

} // namespace zumbrel::settings
