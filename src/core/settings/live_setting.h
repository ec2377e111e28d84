// Whether live conversion is on, and the conversion mode, kept in a small file of its own beside
// the settings file: the settings file keeps its fixed 29 lines.
#pragma once

#include "engine/convert_mode.h"

#include <QByteArray>
#include <QString>

namespace zumbrel::settings {

// ZumbrelLive.ini in the folder of the settings file at iniPath.
QString liveSettingPath(const QString& iniPath);

// The file's bytes: "[Live]", "AutoConvert=True" or "=False", and "Mode=" the mode's name
// (tone, trace, mix), CR LF lines.
QByteArray liveSettingBytes(bool on, engine::ConvertMode mode = engine::ConvertMode::Tone);
// Off unless the file says True (or a number other than 0); a missing, unreadable, oversized or
// irregular file (a folder, a pipe) reads as off.
bool readLiveSetting(const QString& path);
// The mode the file names; tone when it names none or the file cannot be read.
engine::ConvertMode readConvertMode(const QString& path);
// Replaces the file atomically; false, the old file untouched, on failure.
bool writeLiveSetting(const QString& path, bool on,
                      engine::ConvertMode mode = engine::ConvertMode::Tone);

} // namespace zumbrel::settings
