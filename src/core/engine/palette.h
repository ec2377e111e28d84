// Character palettes: the defaults, splitting into units, the full-width test, the darkness sort.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zumbrel::engine {

inline constexpr char16_t kDefaultTextTable[] = u"#@%&X27/1:. ";
inline constexpr char16_t kDefaultZenTable[] = u"圏国◎○＊＋：．　";

// True when the first character of str takes more than one code-page byte; true for "".
bool isFullWidth(QStringView str);

// The characters of a text, a surrogate pair kept together.
QStringList characters(QStringView text);

// Units of a full-width palette: full-width characters, pairs of half-width characters, and a
// lone half-width character doubled.
QStringList zenUnits(QStringView palette);

// The first half-width character of a full-width palette that has no half-width partner, or "".
QString unpairedHalfWidth(QStringView palette);
// The first full-width character of a half-width palette, or "".
QString firstFullWidth(QStringView palette);

// Darkness of one unit: the count of exactly black pixels when drawn black on white.
using DarknessMeter = std::function<qint64(const QString& unit)>;

// The units joined darkest first; equal darkness in descending text order.
QString sortByDarkness(const QStringList& units, const DarknessMeter& darkness);

} // namespace zumbrel::engine
