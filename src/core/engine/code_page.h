// Conversion between text and code page 932 (Windows Shift-JIS) bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace zumbrel::engine {

// Encodes text; a character the code page cannot hold becomes "?" (one byte).
QByteArray toCodePage(QStringView text);

// Decodes bytes; a byte sequence that is not a character becomes U+FFFD, one per byte.
QString fromCodePage(QByteArrayView bytes);

} // namespace zumbrel::engine
