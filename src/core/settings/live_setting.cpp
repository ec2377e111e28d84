#include "settings/live_setting.h"

#include "text/atomic_file.h"
#include "text/small_file.h"

#include <QDir>
#include <QFileInfo>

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
    // Only a regular file, without blocking on a pipe.
    const text::SmallFile file = text::readSmallFile(path, kMaxSize);
    if (file.status != text::SmallFile::Read) return false;
    bool on = false;
    for (const QByteArray& raw : file.bytes.split('\n')) {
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
