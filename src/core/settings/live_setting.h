// Whether live conversion is on, kept in a small file of its own beside the settings file: the
// settings file keeps its fixed 29 lines.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::settings {

// ZumbrelLive.ini in the folder of the settings file at iniPath.
QString liveSettingPath(const QString& iniPath);

// The file's bytes: "[Live]" and "AutoConvert=True" or "=False", CR LF lines.
QByteArray liveSettingBytes(bool on);
// Off unless the file says True (or a number other than 0); a missing, unreadable, oversized or
// irregular file (a folder, a pipe) reads as off.
bool readLiveSetting(const QString& path);
// Replaces the file atomically; false, the old file untouched, on failure.
bool writeLiveSetting(const QString& path, bool on);

} // namespace zumbrel::settings
