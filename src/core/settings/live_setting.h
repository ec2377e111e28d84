// Whether live conversion is on, the conversion mode, the picture's zoom and whether the text view
// draws in colour, kept in a small file of its own beside the settings file: the settings file
// keeps its fixed 29 lines.
#pragma once

#include "engine/convert_mode.h"

#include <QByteArray>
#include <QString>

namespace zumbrel::settings {

// ZumbrelLive.ini in the folder of the settings file at iniPath.
QString liveSettingPath(const QString& iniPath);

// The zoom a new picture opens at: fitted to the frame (never enlarged), or a fixed scale.
inline constexpr double kZoomFit = 0;

// The file's bytes: "[Live]", "AutoConvert=True" or "=False", "Mode=" the mode's name (tone,
// trace, mix), for a fixed scale "Zoom=" the scale, and with the text view in colour
// "ColorText=True"; CR LF lines.
QByteArray liveSettingBytes(bool on, engine::ConvertMode mode = engine::ConvertMode::Tone,
                            double zoom = kZoomFit, bool colorText = false);
// Off unless the file says True (or a number other than 0); a missing, unreadable, oversized or
// irregular file (a folder, a pipe) reads as off.
bool readLiveSetting(const QString& path);
// The mode the file names; tone when it names none or the file cannot be read.
engine::ConvertMode readConvertMode(const QString& path);
// The zoom the file names: a scale from 1/8 to 8, else (none, "fit", anything else) fit.
double readZoom(const QString& path);
// Whether the text view draws each character in its cell's colour (色付き); off unless the file
// says True.
bool readColorText(const QString& path);
// Replace the file atomically, keeping what the other writer keeps there; false, the old file
// untouched, on failure.
bool writeLiveSetting(const QString& path, bool on,
                      engine::ConvertMode mode = engine::ConvertMode::Tone);
bool writeZoom(const QString& path, double zoom);
bool writeColorText(const QString& path, bool on);

} // namespace zumbrel::settings
