#include "block_fixtures.h"
#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/text_convert.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::test::greyPicture;
using zumbrel::test::Picture;

namespace {

// Half-width glyphs 12 by 24 pixels whose ink sits in known places: all, none, one half of the
// cell each, and an even grey as fine as a checkerboard; the full-width block and space.
std::optional<GlyphBitmap> blockFont(const QString&, int, const QString& text) {
    struct Glyph {
        char16_t ch;
        bool (*ink)(int x, int y, int w);
    };
    static const Glyph glyphs[] = {
        {u' ', [](int, int, int) { return false; }},
        {u'#', [](int, int, int) { return true; }},
        {u'L', [](int x, int, int w) { return x < w / 2; }},
        {u'R', [](int x, int, int w) { return x >= w / 2; }},
        {u'T', [](int, int y, int) { return y < 12; }},
        {u'B', [](int, int y, int) { return y >= 12; }},
        {u':', [](int x, int y, int) { return (x + y) % 2 == 0; }},
        {u'■', [](int, int, int) { return true; }},
        {u'　', [](int, int, int) { return false; }},
    };
    for (const Glyph& g : glyphs)
        if (text == QString(QChar(g.ch))) {
            const int w = g.ch > 0x7F ? 24 : 12;
            GlyphBitmap b{w, 24, std::vector<float>(size_t(w) * 24)};
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < w; ++x)
                    b.ink[size_t(y * w + x)] = g.ink(x, y, w) ? 1.f : 0.f;
            return b;
        }
    return std::nullopt;
}

QString mix(const Picture& picture, int columns, bool zen, bool reverse = false) {
    static GlyphShapes shapes(blockFont);
    RunParams p;
    p.zenFlg = zen;
    p.textWidth = columns;
    p.textTable = QStringLiteral("# ");
    p.zenTable = QString::fromUtf8("■　");
    p.rvFlg = reverse;
    p.mode = ConvertMode::Mix;
    p.shapes = shapes.choiceFor(QStringLiteral("Blocks"), 9, zen,
                                toCodePage(zen ? p.zenTable : p.textTable));
    return fromCodePage(convertText(picture.view(), p).value());
}

} // namespace

TEST(PhotoMix, EachCellTakesTheCharacterOfItsStructureNotOnlyOfItsTone) {
    // Four half-width cells of 12 by 24 pixels: black on the left, on the top, an even grey of
    // the same mean, and white; a row of the darkest and lightest keeps the stretch whole.
    const auto level = [](int x, int y) {
        if (y >= 24) return x < 24 ? 0 : 255;
        const int cx = x % 12, cell = x / 12;
        switch (cell) {
        case 0:
            return cx < 6 ? 0 : 255;
        case 1:
            return y < 12 ? 0 : 255;
        case 2:
            return 128;
        default:
            return 255;
        }
    };
    const Picture cells = greyPicture(48, 48, level);
    EXPECT_EQ(mix(cells, 4, false).section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("LT: "));
    // Inverted, the dark half is the other one.
    EXPECT_EQ(mix(cells, 4, false, true).section(QStringLiteral("\r\n"), 0, 0).left(2),
              QStringLiteral("RB"));
    // A full-width cell dark on the left takes a pair of half-width characters.
    const Picture wide = greyPicture(
        48, 48, [](int x, int y) { return y >= 24 ? (x < 24 ? 0 : 255) : (x < 12 ? 0 : 255); });
    EXPECT_EQ(mix(wide, 4, true).section(QStringLiteral("\r\n"), 0, 0).left(2),
              QStringLiteral("# "));
}

TEST(PhotoMix, ThePicturesOwnRangeIsStretched) {
    // The same pattern at full contrast and squeezed between 100 and 145: the same text.
    const auto pattern = [](int x, int y) { return ((x / 5) * 7 + (y / 9) * 3) % 4; };
    const Picture full = greyPicture(120, 96, [&](int x, int y) { return pattern(x, y) * 85; });
    const Picture dull =
        greyPicture(120, 96, [&](int x, int y) { return 100 + pattern(x, y) * 15; });
    for (const bool zen : {false, true})
        EXPECT_EQ(mix(dull, 10, zen), mix(full, 10, zen)) << zen;
}

TEST(PhotoMix, CellsSmallerThanAPixelReadThePixelsTheyCover) {
    // Three by two pixels in nine columns: cells a third of a pixel wide, lines two thirds of a
    // row high. Runs of equal cells and equal lines take their choice again; the middle line
    // straddles both rows, so it shows them as top and bottom halves.
    const Picture tiny =
        greyPicture(3, 2, [](int x, int y) { return (x == 1) == (y == 0) ? 255 : 0; });
    EXPECT_EQ(mix(tiny, 9, false), QStringLiteral("###   ###\r\nTTTBBBTTT\r\n   ###   "));
}
