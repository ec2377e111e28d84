// Colour codes to colours: plain 0x00BBGGRR values and the system colour references.
#pragma once

#include <QColor>
#include <QPalette>

namespace zumbrel::platform {

// The colour a code stands for now: system references through the palette, plain ones by their
// bytes. An unknown system number resolves to the palette's text colour.
QColor resolveColor(qint32 code, const QPalette& palette);
QColor resolveColor(qint32 code); // with the application's palette

} // namespace zumbrel::platform
