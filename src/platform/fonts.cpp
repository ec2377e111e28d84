#include "platform/fonts.h"

#include "platform/text_drawing.h"
#include "settings/settings.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

namespace zumbrel::platform {

namespace {
// The names the program maps to installed fonts; the first is the default face.
QStringList aliases() {
    return {QString::fromUtf16(settings::kDefaultFontName), QStringLiteral("MS Gothic")};
}
} // namespace

void installFontSubstitutions() {
    const QStringList candidates = {QStringLiteral("IPAGothic"),
                                    QStringLiteral("Noto Sans Mono CJK JP"),
                                    QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")};
    for (const QString& alias : aliases())
        QFont::insertSubstitutions(alias, candidates);
}

QStringList installedFontNames() {
    QStringList names = QFontDatabase::families();
    for (const QString& alias : aliases())
        if (!names.contains(alias) && !QFont::substitutes(alias).isEmpty()) names.append(alias);
    return names;
}

namespace {
// A one-glyph bitmap font, only ever registered for a moment.
constexpr char kProbeFont[] = "STARTFONT 2.1\n"
                              "FONT -zumbrel-fontlistrefresh-medium-r-normal--8-80-75-75-c-80-"
                              "iso10646-1\n"
                              "SIZE 8 75 75\n"
                              "FONTBOUNDINGBOX 8 8 0 0\n"
                              "STARTPROPERTIES 3\n"
                              "FAMILY_NAME \"ZumbrelFontListRefresh\"\n"
                              "FONT_ASCENT 8\n"
                              "FONT_DESCENT 0\n"
                              "ENDPROPERTIES\n"
                              "CHARS 1\n"
                              "STARTCHAR space\n"
                              "ENCODING 32\n"
                              "SWIDTH 1000 0\n"
                              "DWIDTH 8 0\n"
                              "BBX 8 8 0 0\n"
                              "BITMAP\n00\n00\n00\n00\n00\n00\n00\n00\n"
                              "ENDCHAR\n"
                              "ENDFONT\n";
} // namespace

bool refreshInstalledFonts() {
    // Qt lists the fonts it found at start-up; adding and removing a font of the program's own
    // is the public way to make it ask the system again, which then notices installed fonts.
    const int id = QFontDatabase::addApplicationFontFromData(QByteArray(kProbeFont));
    if (id < 0) return false;
    QFontDatabase::removeApplicationFont(id);
    return true;
}

int installedFontCount() {
    return int(installedFontNames().size());
}

bool drawsInCells(const QString& family) {
    const QFontMetrics fm(viewFont(family, 12));
    // Narrow and wide letters, marks and kana of each width.
    const auto sameWidth = [&fm](QStringView sample) {
        const int first = fm.horizontalAdvance(sample.first());
        return std::all_of(sample.begin(), sample.end(),
                           [&](QChar c) { return fm.horizontalAdvance(c) == first; });
    };
    return sameWidth(u"iW|@.mｱﾝ") && sameWidth(u"あ一鬱＿ー。");
}

namespace {
// Edits that turn one name into the other, case and blanks ignored.
int nameDistance(const QString& a, const QString& b) {
    const auto plain = [](QString s) { return s.remove(u' ').toCaseFolded(); };
    const QString x = plain(a), y = plain(b);
    std::vector<int> row(size_t(y.size()) + 1);
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min(
                {up + 1, row[size_t(j - 1)] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row.back();
}
} // namespace

QString nearestCellFont(const QString& family) {
    QStringList candidates;
    for (const QString& f : QFontDatabase::families(QFontDatabase::Japanese))
        if (f != family) candidates.append(f);
    if (candidates.isEmpty())
        for (const QString& f : QFontDatabase::families())
            if (f != family) candidates.append(f);
    std::stable_sort(candidates.begin(), candidates.end(), [&](const QString& a, const QString& b) {
        return nameDistance(a, family) < nameDistance(b, family);
    });
    // Measured in order of nearness: most fonts are never measured.
    const auto found = std::find_if(candidates.begin(), candidates.end(), drawsInCells);
    return found == candidates.end() ? QString() : *found;
}

} // namespace zumbrel::platform
