// The convert check and the conversion run on small random pictures and parameters.
#include "command/convert_check.h"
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
    return 0;
}
