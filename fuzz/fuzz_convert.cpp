// The convert check and the conversion run on small random pictures and parameters, in every
// mode and both width kinds; the shape modes over a made-up font, and kept levels mapped again.
#include "command/convert_check.h"
#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/palette.h"
#include "engine/pixel_block.h"
#include "engine/text_convert.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace zumbrel;

namespace {

// Reads the input front to back; zeros when it runs out.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    QString text(int maxChars) {
        const int len = byte() % (maxChars + 1);
        QString s;
        for (int i = 0; i < len; ++i)
            s += QChar(char16_t(byte() | (byte() << 8)));
        return s;
    }
};

// A font whose glyphs are patterns made from the character's code; about one character in
// eleven is missing. Full-width glyphs are square.
std::optional<engine::GlyphBitmap> madeUpGlyph(const QString&, int, const QString& text) {
    quint32 seed = 2166136261u;
    for (const QChar c : text)
        seed = (seed ^ c.unicode()) * 16777619u;
    if (seed % 11 == 0) return std::nullopt;
    const bool wide = engine::toCodePage(text).size() > 1;
    engine::GlyphBitmap g{wide ? 16 : 8, 16, {}};
    g.ink.resize(size_t(g.width) * 16);
    for (float& v : g.ink) {
        seed = seed * 1664525u + 1013904223u;
        v = (seed >> 28) < 5 ? float(seed >> 24 & 15) / 15.f : 0.f;
    }
    return g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    command::ConvertControls c;
    c.widthText = in.text(4);
    const uint8_t flags = in.byte();
    c.zenkaku = flags & 1;
    c.red = flags & 2;
    c.green = flags & 4;
    c.blue = flags & 8;
    c.reverse = flags & 16;
    c.textTable = in.text(12);
    c.zenTable = in.text(12);
    const Status check = command::checkControls(c);
    if (!check) {
        if (check.message().text.isEmpty()) std::abort();
        return 0;
    }

    const int W = 1 + in.byte() % 24;
    const int H = 1 + in.byte() % 24;
    QByteArray pixels(qsizetype(W) * H * engine::PixelView::kPixelBytes, Qt::Uninitialized);
    for (char& ch : pixels)
        ch = char(in.byte());
    const engine::PixelView b{W, H, qsizetype(W) * engine::PixelView::kPixelBytes,
                              reinterpret_cast<const unsigned char*>(pixels.constData())};

    engine::RunParams p;
    p.textWidth = *command::widthValue(c.widthText);
    p.zenFlg = c.zenkaku;
    p.textTable = c.textTable;
    p.zenTable = c.zenTable;
    p.rvFlg = c.reverse;
    p.channels = {c.red, c.green, c.blue};
    p.lo = in.byte() % 255;
    p.hi = p.lo + 1 + in.byte() % (255 - p.lo);
    static engine::GlyphShapes shapes(madeUpGlyph);
    const uint8_t mode = in.byte() % 3;
    if (mode != 0) {
        p.mode = mode == 1 ? engine::ConvertMode::Trace : engine::ConvertMode::Mix;
        p.shapes = shapes.choiceFor(QStringLiteral("Made up"), 9, p.zenFlg,
                                    engine::toCodePage(p.zenFlg ? p.zenTable : p.textTable));
    }

    int lastPercent = -1;
    engine::RunHooks hooks;
    hooks.progress = [&](int percent) {
        if (percent <= lastPercent || percent < 0 || percent > 99) std::abort();
        lastPercent = percent;
    };
    const std::optional<QByteArray> out = engine::convertText(b, p, hooks);
    if (!out) std::abort();
    // Lines of e units of the unit size, CR LF between them (the palette may hold CR or LF).
    const qsizetype line = qsizetype(p.zenFlg ? p.textWidth / 2 : p.textWidth) * (p.zenFlg ? 2 : 1);
    if ((out->size() + 2) % (line + 2) != 0) std::abort();
    if (qint64(out->size()) != engine::textSize(W, H, p) && !out->isEmpty()) std::abort();
    // Levels kept for the next run map to the same text.
    engine::CellCache cache;
    if (cache.convert(b, 1, p) != out) std::abort();
    return 0;
}
