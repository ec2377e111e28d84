// Start-up font set-up: the default face name mapped to an installed Japanese monospace font.
#pragma once

#include <QStringList>

namespace zumbrel::platform {

// Maps "ＭＳ ゴシック" (and its Latin name) to the installed Japanese monospace fonts.
void installFontSubstitutions();

// The font names the program offers: the installed families, then the substituted names
// (the default face among them) that are not installed under their own name.
QStringList installedFontNames();
// Makes the font lists follow fonts installed or removed since start-up; false when the
// toolkit could not be made to look again.
bool refreshInstalledFonts();
// How many names installedFontNames() gives.
int installedFontCount();

} // namespace zumbrel::platform
