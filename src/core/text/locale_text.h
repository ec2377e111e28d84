// Text the user typed (an option's value), read in the character set of the user's locale.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace zumbrel::text {

// The bytes as the locale (LC_ALL, LC_CTYPE, LANG) reads them: Qt reads local text as UTF-8
// whatever the locale says, so a Shift-JIS or EUC-JP terminal's bytes are read by the C library
// here. A byte the locale cannot read becomes U+FFFD; in a UTF-8 or ASCII locale (C, POSIX), or
// without the locale installed, UTF-8 is read.
QString fromLocaleText(QByteArrayView bytes);

} // namespace zumbrel::text
