#include "platform/fonts.h"

#include "settings/settings.h"

#include <QFont>
#include <QStringList>

namespace zumbrel::platform {

void installFontSubstitutions() {
    const QStringList candidates = {QStringLiteral("IPAGothic"),
                                    QStringLiteral("Noto Sans Mono CJK JP"),
                                    QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")};
    QFont::insertSubstitutions(QString::fromUtf16(settings::kDefaultFontName), candidates);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), candidates);
}

} // namespace zumbrel::platform
