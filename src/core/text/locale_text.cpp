#include "text/locale_text.h"

#include <clocale>
#include <cstring>
#include <cwchar>

#include <langinfo.h>

namespace zumbrel::text {

QString fromLocaleText(QByteArrayView bytes) {
    // A locale of this thread only: the program's own (global) locale stays as it is.
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (!locale) return QString::fromUtf8(bytes);
    // The C locale names only ASCII: bytes beyond it are read as UTF-8, as Qt reads them.
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
        ::freelocale(locale);
        return QString::fromUtf8(bytes);
    }
    const locale_t before = ::uselocale(locale);
    QString text;
    std::mbstate_t state{};
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, p, size_t(end - p), &state);
        if (n == size_t(-1) || n == size_t(-2)) {
            text += QChar::ReplacementCharacter;
            state = {};
            ++p;
            continue;
        }
        const char32_t ch = char32_t(wc);
        text += QString::fromUcs4(&ch, 1);
        p += n == 0 ? 1 : n;
    }
    ::uselocale(before);
    ::freelocale(locale);
    return text;
}

} // namespace zumbrel::text
