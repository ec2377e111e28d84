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
constexpr QStringView kZoomKey = u"Zoom=";
constexpr QStringView kColorKey = u"ColorText=";
// The picture frame's zoom ladder runs from 1/8 to 8.
constexpr double kMinZoom = 1.0 / 8, kMaxZoom = 8;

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

// True, or a number other than 0.
bool isTrue(const std::optional<QString>& value) {
    if (!value) return false;
    bool number = false;
    const int n = value->toInt(&number);
    return value->compare(u"True", Qt::CaseInsensitive) == 0 || (number && n != 0);
}
} // namespace

QString liveSettingPath(const QString& iniPath) {
    return QFileInfo(iniPath).dir().filePath(QStringLiteral("ZumbrelLive.ini"));
}

QByteArray liveSettingBytes(bool on, engine::ConvertMode mode, double zoom, bool colorText) {
    QByteArray bytes = QByteArrayLiteral("[Live]\r\nAutoConvert=") + (on ? "True" : "False") +
                       "\r\nMode=" + engine::modeName(mode).toLatin1() + "\r\n";
    // Fit is the default: a file without the line reads as fit.
    if (zoom != kZoomFit) bytes += "Zoom=" + QByteArray::number(zoom, 'g', 6) + "\r\n";
    // Off is the default, likewise.
    if (colorText) bytes += "ColorText=True\r\n";
    return bytes;
}

bool readLiveSetting(const QString& path) {
    return isTrue(lastValue(path, kKey));
}

bool readColorText(const QString& path) {
    return isTrue(lastValue(path, kColorKey));
}

engine::ConvertMode readConvertMode(const QString& path) {
    const std::optional<QString> value = lastValue(path, kModeKey);
    return value ? engine::modeFromName(*value).value_or(engine::ConvertMode::Tone)
                 : engine::ConvertMode::Tone;
}

double readZoom(const QString& path) {
    const std::optional<QString> value = lastValue(path, kZoomKey);
    bool number = false;
    const double zoom = value ? value->toDouble(&number) : kZoomFit;
    return number && zoom >= kMinZoom && zoom <= kMaxZoom ? zoom : kZoomFit;
}

namespace {
bool writeBytes(const QString& path, const QByteArray& bytes) {
    return io::writeFileAtomically(path, bytes, io::ReadOnlyFolder::WriteInPlace);
}
} // namespace

bool writeLiveSetting(const QString& path, bool on, engine::ConvertMode mode) {
    return writeBytes(path, liveSettingBytes(on, mode, readZoom(path), readColorText(path)));
}

bool writeZoom(const QString& path, double zoom) {
    return writeBytes(path, liveSettingBytes(readLiveSetting(path), readConvertMode(path), zoom,
                                             readColorText(path)));
}

bool writeColorText(const QString& path, bool on) {
    return writeBytes(
        path, liveSettingBytes(readLiveSetting(path), readConvertMode(path), readZoom(path), on));
}

} // namespace zumbrel::settings
