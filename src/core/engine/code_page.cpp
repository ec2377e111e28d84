#include "engine/code_page.h"

#include "engine/code_page_tables.h"

namespace zumbrel::engine {
namespace {

using codepage::kInvalid;
using codepage::Tables;

#include "code_page_table.inc"

// Expanded on first use of a character from 0x80 up, from the tables generated at build time.
const Tables& tables() {
    static const Tables all = [] {
        Tables built;
        for (int b = 0; b < 0x80; ++b)
            built.single[b] = char16_t(b);
        for (int b = 0x80; b < 0x100; ++b) {
            built.single[b] = kHighSingles[b - 0x80];
            built.lead[b] = codepage::isLeadByte(b);
        }
        for (const auto& [code, ch] : kPairs)
            built.pair[code] = char16_t(ch);
        for (int u = 0; u < 0x80; ++u)
            built.encode[u] = (1u << 16) | quint32(u);
        for (const auto& [u, code] : kEncodings)
            built.encode[u] = code;
        return built;
    }();
    return all;
}

} // namespace

// Characters below 0x80 are themselves in the code page: texts of them never build the tables.
QByteArray toCodePage(QStringView text) {
    const Tables* t = nullptr;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // characters beyond the 16-bit range are never in the code page
            out.append('?');
            continue;
        }
        if (!t) t = &tables();
        const quint32 code = t->encode[u];
        if (code == 0) {
            out.append('?');
        } else if ((code >> 16) == 1) {
            out.append(char(code & 0xFF));
        } else {
            out.append(char((code >> 8) & 0xFF));
            out.append(char(code & 0xFF));
        }
    }
    return out;
}

QString fromCodePage(QByteArrayView bytes) {
    const Tables* t = nullptr;
    const qsizetype n = bytes.size();
    // Never more characters than bytes: write straight into the buffer, then cut it to size.
    QString out(n, Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype k = 0;
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = p[i];
        if (b < 0x80) {
            o[k++] = b;
            continue;
        }
        if (!t) t = &tables();
        if (t->lead[b] && i + 1 < n) {
            const char16_t c = t->pair[(b << 8) | p[i + 1]];
            if (c != kInvalid) {
                o[k++] = c;
                ++i;
                continue;
            }
        }
        o[k++] = t->single[b];
    }
    out.truncate(k);
    return out;
}

} // namespace zumbrel::engine
