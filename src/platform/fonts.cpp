#include "platform/fonts.h"

#include "settings/settings.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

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

} // namespace zumbrel::platform
