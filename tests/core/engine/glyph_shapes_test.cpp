/*
 * Checks the shape-based conversion modes against a small drawn font whose ink is known pixel for
 * pixel. A fake glyph callback feeds GlyphShapes, and its choice for the palette goes into
 * RunParams. The tests compare a one-shot conversion with a row-by-row TextRun, check which
 * characters can appear and how often glyphs are drawn, and compare CellCache output with fresh
 * runs as range, inversion, palette and picture change.
 */
#include "block_fixtures.h"
#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/palette.h"
#include "engine/photo_mix.h"
#include "engine/stroke_trace.h"
#include "engine/text_convert.h"
#include "engine/tone_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <tuple>

using namespace zumbrel::engine;
using zumbrel::test::greyPicture;
using zumbrel::test::Picture;

namespace {

// A font of a few characters, 6 by 12 pixels half-width and 12 by 12 full-width, whose ink is
// known exactly; every other character is missing.
std::optional<GlyphBitmap> fakeGlyph(const QString&, int, const QString& text) {
    using Ink = std::function<bool(int x, int y)>;
    struct Glyph {
        char16_t ch;
        Ink ink;
    };
    // Half-width glyphs, 6 by 12. '/' rises from x 0 at the bottom row (y 11) to x 5 at the top,
    // and '\\' falls from x 0 at the top to x 5 at the bottom.
    static const Glyph half[] = {
        {u' ', [](int, int) { return false; }},
        {u'#', [](int, int) { return true; }},
        {u'x', [](int x, int y) { return (x + y) % 2 == 0; }},
        {u'.', [](int x, int y) { return (x == 2 || x == 3) && y >= 10; }},
        {u'|', [](int x, int) { return x == 2 || x == 3; }},
        {u'-', [](int, int y) { return y == 4 || y == 5; }},
        {u'/', [](int x, int y) { return x == (11 - y) / 2; }},
        {u'\\', [](int x, int y) { return x == y / 2; }},
    };
    static const Glyph full[] = {
        {u'　', [](int, int) { return false; }},
        {u'■', [](int, int) { return true; }},
        {u'｜', [](int x, int) { return x == 4 || x == 5; }},
        {u'－', [](int, int y) { return y == 4 || y == 5; }},
        {u'／', [](int x, int y) { return x == 11 - y; }},
        {u'＼', [](int x, int y) { return x == y; }},
    };
    // Renders a predicate into a bitmap 12 rows high, stored row by row, with ink 1 where the
    // predicate holds and 0 elsewhere.
    const auto draw = [](const Ink& ink, int w) {
        GlyphBitmap g{w, 12, std::vector<float>(size_t(w) * 12)};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < w; ++x)
                g.ink[size_t(y * w + x)] = ink(x, y) ? 1.f : 0.f;
        return g;
    };
    // Only whole-string matches count, so text of more than one character, such as a half-width
    // pair, finds no glyph and comes back missing.
    for (const Glyph& g : half)
        if (text == QString(QChar(g.ch))) return draw(g.ink, 6);
    for (const Glyph& g : full)
        if (text == QString(QChar(g.ch))) return draw(g.ink, 12);
    return std::nullopt;
}

// Builds run parameters for text one cell wide in the matching palette; callers overwrite
// textWidth. The shape choice is made from the palette's code-page bytes under a font name the
// fake callback ignores.
RunParams shapeParams(ConvertMode mode, bool zen, const QString& palette, GlyphShapes& shapes) {
    RunParams p;
    p.zenFlg = zen;
    p.textWidth = zen ? 2 : 1;
    (zen ? p.zenTable : p.textTable) = palette;
    p.mode = mode;
    p.shapes = shapes.choiceFor(QStringLiteral("Fake"), zen, toCodePage(palette));
    return p;
}

QString convert(const Picture& picture, const RunParams& p) {
    return fromCodePage(convertText(picture.view(), p).value());
}

} // namespace

TEST(ShapeModes, FlatAreasStayFlatAndTheRunStreamsWithTheAutomaticRange) {
    GlyphShapes shapes(fakeGlyph);
    // Blocks 7 pixels wide and 5 high, black where block column plus block row is a multiple of 3
    // and white elsewhere, giving hard edges for the shape modes.
    const Picture sharp =
        greyPicture(97, 61, [](int x, int y) { return (x / 7 + y / 5) % 3 == 0 ? 0 : 255; });
    for (const bool zen : {false, true})
        for (const int width : {2, 9, 40}) {
            const QString palette = zen ? "■－　" : "#x. ";
            RunParams tone = shapeParams(ConvertMode::Tone, zen, palette, shapes);
            tone.textWidth = width;
            SCOPED_TRACE(testing::Message() << width << (zen ? " zenkaku" : ""));
            // No dithering: every cell of a flat picture takes the same character, in both
            // shape modes.
            for (const ConvertMode mode : {ConvertMode::Trace, ConvertMode::Mix})
                for (const int level : {0, 40, 128, 201, 255}) {
                    RunParams p = tone;
                    p.mode = mode;
                    QString text = convert(zumbrel::test::flatPicture(97, 61, level), p);
                    // Line breaks are dropped so the count below covers only cell characters.
                    text.remove(QStringLiteral("\r\n"));
                    EXPECT_EQ(text.count(text.front()), text.size()) << level << int(mode);
                }
            for (const ConvertMode mode : {ConvertMode::Trace, ConvertMode::Mix}) {
                RunParams p = tone;
                p.mode = mode;
                // The automatic range picked while the rows pass gives the text of that range.
                const ToneScan scan = scanToneLevels(sharp.view(), p.channels);
                p.lo = scan.m0;
                p.hi = scan.m1;
                const QByteArray whole = convertText(sharp.view(), p).value();
                QByteArray streamed;
                // The last callback hands the scanned m0 and m1 back unchanged as the range, so
                // both runs convert with the same levels.
                TextRun run(
                    sharp.W, sharp.H, p, {},
                    [&](QByteArrayView line) {
                        // A break follows every line, so the final one is chopped before comparing
                        // with the one-shot text, which has breaks only between lines.
                        streamed.append(line).append("\r\n");
                        return true;
                    },
                    [](int m0, int m1) { return std::pair(m0, m1); });
                for (int y = 0; y < sharp.H; ++y)
                    ASSERT_TRUE(run.addRow(sharp.view().row(y)));
                ASSERT_TRUE(run.finish());
                EXPECT_EQ(streamed.chopped(2), whole);
                // Only characters the font has, never a '?' for one it lacks.
                for (const QChar ch : fromCodePage(whole)) {
                    if (ch == u'\r' || ch == u'\n') continue;
                    // A glyph the fake font draws, whose size argument it never reads, or a
                    // palette character.
                    EXPECT_TRUE(fakeGlyph({}, 9, ch) || palette.contains(ch)) << int(ch.unicode());
                }
                EXPECT_FALSE(whole.contains('?'));
            }
        }
}

TEST(ShapeModes, CharacterSetsEncodeInTheirWidthAndMissingCharactersAreSkipped) {
    // Each character of the half-width sets takes one code-page byte, and each of the full-width
    // sets takes two.
    for (const QString& c : mixHalfWidthSet() + halfWidthStrokes())
        EXPECT_EQ(toCodePage(c).size(), 1) << c.toStdString();
    for (const QString& c : fullWidthLineSet() + fullWidthStrokes())
        EXPECT_EQ(toCodePage(c).size(), 2) << c.toStdString();
    // No character the code page lost, and no yen sign for a falling stroke.
    for (const QString& c : mixHalfWidthSet() + halfWidthStrokes())
        EXPECT_FALSE(c == "?" || c == "\\") << c.toStdString();
    EXPECT_TRUE(fullWidthLineSet().contains("／"));

    // Characters the font lacks never come out, not even from the palette.
    int drawn = 0;
    GlyphShapes shapes([&](const QString& f, int s, const QString& t) {
        ++drawn;
        return fakeGlyph(f, s, t);
    });
    const Picture noisy = zumbrel::test::noise(60, 40, 7);
    // '@' is in the palette but not in the fake font, so it must never reach the text.
    RunParams p = shapeParams(ConvertMode::Trace, false, "@#x. ", shapes);
    p.textWidth = 20;
    const QString text = fromCodePage(convertText(noisy.view(), p).value());
    EXPECT_FALSE(text.contains(u'@'));
    EXPECT_FALSE(text.contains(u'?'));
    // Drawn once per font and size: a second set over another palette draws only what is new.
    const int first = drawn;
    // Both characters were already drawn for the run above, so no call reaches the font.
    shapes.choiceFor(QStringLiteral("Fake"), false, "x#");
    EXPECT_EQ(drawn, first);
}

TEST(ShapeModes, KeptCellLevelsMapToTheTextOfAFreshRunInEveryMode) {
    GlyphShapes shapes(fakeGlyph);
    const Picture a = zumbrel::test::noise(97, 61, 7);
    const Picture b = greyPicture(97, 61, [](int x, int y) { return (x * 5 + y * 3) % 256; });
    for (const bool zen : {false, true})
        for (const ConvertMode mode : {ConvertMode::Tone, ConvertMode::Trace, ConvertMode::Mix})
            // 300 columns: cells less than a pixel, lines that repeat a row.
            for (const int width : {9, 40, 300}) {
                SCOPED_TRACE(testing::Message() << width << " mode " << int(mode) << zen);
                const QString palette = zen ? "■－　" : "#x. ";
                const QString other = zen ? "■｜／　" : "#|-. ";
                // A fresh cache for each mode, width and palette width, so each case starts empty
                // and later steps reuse what earlier ones kept.
                CellCache cache;
                struct Step {
                    const Picture* picture;
                    // An identifier for the pixels: equal values tell the cache the picture is
                    // unchanged, so the steps with 1 share picture a and those with 2 bring in
                    // picture b.
                    qint64 content;
                    int lo, hi;
                    bool rv;
                    const QString* palette;
                };
                // The same pixels with new tone ranges, inversion and palette, then a new
                // picture: each text is the fresh run's.
                const Step steps[] = {{&a, 1, 0, 255, false, &palette},
                                      {&a, 1, 30, 200, false, &palette},
                                      {&a, 1, 30, 200, true, &other},
                                      {&b, 2, 10, 90, false, &palette},
                                      {&b, 2, 10, 91, false, &palette}};
                for (const Step& s : steps) {
                    RunParams p = shapeParams(mode, zen, *s.palette, shapes);
                    p.textWidth = width;
                    p.lo = s.lo;
                    p.hi = s.hi;
                    p.rvFlg = s.rv;
                    // At every step the cached text must equal a fresh conversion with the same
                    // parameters.
                    EXPECT_EQ(cache.convert(s.picture->view(), s.content, p),
                              convertText(s.picture->view(), p));
                }
            }
}
