/*
 * Splits palette text into characters and units, tests width by code-page byte count, and orders
 * units by a caller-supplied darkness meter. characters keeps surrogate pairs together, and every
 * other function walks its output. zenUnits and unpairedHalfWidth pair adjacent half-width
 * characters the same way, so the lone character one reports is the one the other doubles.
 */
#include "engine/palette.h"

#include "engine/code_page.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zumbrel::engine {

QStringList characters(QStringView text) {
    QStringList out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate at the end of the text, or one not followed by a low surrogate, becomes
        // a unit of its own.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        out.append(text.mid(i, pair ? 2 : 1).toString());
        if (pair) ++i;
    }
    return out;
}

bool isFullWidth(QStringView str) {
    if (str.isEmpty()) return true;
    const bool pair = str[0].isHighSurrogate() && str.size() > 1 && str[1].isLowSurrogate();
    // Any byte count other than one counts as full-width, including a conversion that gives no
    // bytes.
    return engine::toCodePage(str.left(pair ? 2 : 1)).size() != 1;
}

QStringList zenUnits(QStringView palette) {
    const QStringList chars = characters(palette);
    QStringList units;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (isFullWidth(chars[i])) {
            units.append(chars[i]);
        } else if (i + 1 >= chars.size() || isFullWidth(chars[i + 1])) {
            units.append(chars[i] + chars[i]);
        } else {
            units.append(chars[i] + chars[i + 1]);
            ++i;
        }
    }
    return units;
}

QString unpairedHalfWidth(QStringView palette) {
    const QStringList chars = characters(palette);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (isFullWidth(chars[i])) continue;
        if (i + 1 >= chars.size() || isFullWidth(chars[i + 1])) return chars[i];
        // The partner is skipped so the pairing matches zenUnits.
        ++i;
    }
    return {};
}

QString firstFullWidth(QStringView palette) {
    for (const QString& c : characters(palette))
        if (isFullWidth(c)) return c;
    return {};
}

QString sortByDarkness(const QStringList& units, const DarknessMeter& darkness) {
    std::vector<std::pair<qint64, QString>> measured;
    measured.reserve(units.size());
    for (const QString& u : units)
        measured.emplace_back(darkness(u), u);
    // The exchange order matters only for equal (count, text) pairs, which are identical units;
    // so a stable descending sort gives the same result as the exchange sort.
    std::stable_sort(measured.begin(), measured.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        // Equal counts fall back to comparing the text, larger first.
        return QStringView(a.second).compare(QStringView(b.second)) > 0;
    });
    QString out;
    for (const auto& m : measured)
        out += m.second;
    return out;
}

} // namespace zumbrel::engine
