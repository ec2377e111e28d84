#include "platform/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <mutex>
#include <vector>

namespace zumbrel::platform {
namespace {

constexpr char16_t kInvalid = 0xFFFD;

// Lookup tables built once from Qt's "windows-31j" converter. The converter substitutes
// unmappable characters with its own two-byte mark, so tables let us substitute "?" instead,
// and they make bulk conversion a table walk.
struct Tables {
    // Encoding of each UTF-16 code unit outside the surrogate range: 0 = unmappable,
    // otherwise 1 or 2 bytes packed as (len << 16) | bytes.
    std::vector<quint32> encode = std::vector<quint32>(0x10000, 0);
    // Single bytes: the character, or kInvalid when the byte is a lead byte or unassigned.
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};
    // Double bytes indexed by (lead << 8) | trail.
    std::vector<char16_t> pair = std::vector<char16_t>(0x10000, kInvalid);
};

const Tables& tables() {
    static Tables t;
    static std::once_flag once;
    std::call_once(once, [] {
        QStringDecoder dec("windows-31j", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString s = dec.decode(QByteArrayView(&c, 1));
            const bool isLead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            t.lead[b] = isLead;
            // The converter is IBM-flavoured for a few control codes (0x1A, 0x1C, 0x7F);
            // Windows keeps every byte below 0x80 as itself.
            if (b < 0x80) {
                t.single[b] = char16_t(b);
                continue;
            }
            t.single[b] =
                !isLead && s.size() == 1 && s[0].unicode() >= 0x80 && s[0] != QChar(kInvalid)
                    ? char16_t(s[0].unicode())
                    : kInvalid;
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!t.lead[lead]) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                const char buf[2] = {char(lead), char(trail)};
                const QString s = dec.decode(QByteArrayView(buf, 2));
                if (s.size() == 1 && s[0] != QChar(0x1A) && s[0] != QChar(kInvalid))
                    t.pair[(lead << 8) | trail] = char16_t(s[0].unicode());
            }
        }
        QStringEncoder enc("windows-31j", QStringConverter::Flag::Stateless);
        for (int u = 0; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            if (u < 0x80) {
                t.encode[u] = (1u << 16) | quint32(u);
                continue;
            }
            if (u == kInvalid) continue; // the converter writes its own substitution mark for it
            const QChar ch{char16_t(u)};
            const QByteArray b = enc.encode(QStringView(&ch, 1));
            quint32 code = 0;
            if (b.size() == 1) {
                code = (1u << 16) | quint8(b[0]);
            } else if (b.size() == 2) {
                const int v = (quint8(b[0]) << 8) | quint8(b[1]);
                // Only accept mappings that decode back to this character: this drops the
                // converter's substitution mark and its one-way fallbacks.
                if (t.pair[v] == char16_t(u)) code = (2u << 16) | quint32(v);
            }
            if (b.size() == 1 && t.single[quint8(b[0])] != char16_t(u)) code = 0;
            t.encode[u] = code;
        }
    });
    return t;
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

int codePageWidth(char32_t ch) {
    if (ch < 0x80 || ch > 0xFFFF) return 1; // itself, or "?"
    const quint32 code = tables().encode[ch];
    return code == 0 ? 1 : int(code >> 16);
}

} // namespace zumbrel::platform
