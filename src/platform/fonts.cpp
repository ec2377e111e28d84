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

int installedFontCount() {
    return int(installedFontNames().size());
}

} // namespace zumbrel::platform
