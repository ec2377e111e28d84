#include "settings/live_setting.h"

#include "io/atomic_file.h"
#include "io/small_file.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace zumbrel::settings {
namespace {
constexpr qint64 kMaxSize = 4096; // two short lines; anything larger is not ours
constexpr QStringView kKey = u"AutoConvert=";
constexpr QStringView kModeKey = u"Mode=";

// The value of the last line that starts with key; nullopt when the file cannot be read or has
// no such line.
std::optional<QString> lastValue(const QString& path, QStringView key) {
    // Only a regular file, without blocking on a pipe.
    const io::SmallFile file = io::readSmallFile(path, kMaxSize);
    if (file.status != io::SmallFile::Read) return std::nullopt;
    std::optional<QString> value;
    for (const QByteArray& raw : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(key, Qt::CaseInsensitive)) value = line.mid(key.size()).trimmed();
    }
    return value;
}
} // namespace

QString liveSettingPath(const QString& iniPath) {
    return QFileInfo(iniPath).dir().filePath(QStringLiteral("ZumbrelLive.ini"));
}

QByteArray liveSettingBytes(bool on, engine::ConvertMode mode) {
    return QByteArrayLiteral("[Live]\r\nAutoConvert=") + (on ? "True" : "False") +
           "\r\nMode=" + engine::modeName(mode).toLatin1() + "\r\n";
}

bool readLiveSetting(const QString& path) {
    const std::optional<QString> value = lastValue(path, kKey);
    if (!value) return false;
    bool number = false;
    const int n = value->toInt(&number);
    return value->compare(u"True", Qt::CaseInsensitive) == 0 || (number && n != 0);
}

engine::ConvertMode readConvertMode(const QString& path) {
    const std::optional<QString> value = lastValue(path, kModeKey);
    return value ? engine::modeFromName(*value).value_or(engine::ConvertMode::Tone)
                 : engine::ConvertMode::Tone;
}

bool writeLiveSetting(const QString& path, bool on, engine::ConvertMode mode) {
    return io::writeFileAtomically(path, liveSettingBytes(on, mode),
                                   io::ReadOnlyFolder::WriteInPlace);
}

} // namespace zumbrel::settings
