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

// Whether the view font gives every half-width character one width and every full-width
// character another, as the art's columns need.
bool drawsInCells(const QString& family);
// The installed font nearest to family by name that draws in cells, among the fonts that write
// Japanese when there are any; "" when none does.
QString nearestCellFont(const QString& family);

} // namespace zumbrel::platform
