#include "block_fixtures.h"
#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/palette.h"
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
    const auto draw = [](const Ink& ink, int w) {
        GlyphBitmap g{w, 12, std::vector<float>(size_t(w) * 12)};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < w; ++x)
                g.ink[size_t(y * w + x)] = ink(x, y) ? 1.f : 0.f;
        return g;
    };
    for (const Glyph& g : half)
        if (text == QString(QChar(g.ch))) return draw(g.ink, 6);
    for (const Glyph& g : full)
        if (text == QString(QChar(g.ch))) return draw(g.ink, 12);
    return std::nullopt;
}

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

TEST(ShapeModes, MixedModeGivesALineCellACharacterOfThatShapeInBothWidths) {
    GlyphShapes shapes(fakeGlyph);
    // One cell: 12 by 24 pixels half-width, 24 by 24 full-width, black strokes on white.
    using Stroke = std::function<bool(int x, int y)>;
    struct Case {
        const char* what;
        Stroke half, full;
        QString halfChar, fullChar;
        bool clearEdge; // in a full-width cell: mixed mode takes shapes only at clear edges
    };
    const Case cases[] = {
        {"vertical", [](int x, int) { return x >= 4 && x < 8; },
         [](int x, int) { return x >= 8 && x < 12; }, "|", "｜", true},
        {"horizontal", [](int, int y) { return y >= 8 && y < 12; },
         [](int, int y) { return y >= 8 && y < 12; }, "-", "－", true},
        {"rising", [](int x, int y) { return x / 2 == (11 - y / 2) / 2; },
         [](int x, int y) { return x / 2 == 11 - y / 2; }, "/", "／", false},
        {"falling", [](int x, int y) { return x / 2 == y / 4; },
         [](int x, int y) { return x / 2 == y / 2; }, "\\", "＼", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture half =
            greyPicture(12, 24, [&](int x, int y) { return c.half(x, y) ? 0 : 255; });
        const Picture full =
            greyPicture(24, 24, [&](int x, int y) { return c.full(x, y) ? 0 : 255; });
        EXPECT_EQ(convert(half, shapeParams(ConvertMode::Mix, false, "#x. ", shapes)), c.halfChar);
        // A thin diagonal across a full-width cell is too little ink to count as an edge.
        EXPECT_EQ(convert(full, shapeParams(ConvertMode::Mix, true, "■　", shapes)) == c.fullChar,
                  c.clearEdge);
    }
}

TEST(ShapeModes, AFlatCellGetsThePaletteUnitOfNearestMeasuredDarkness) {
    GlyphShapes shapes(fakeGlyph);
    // Out of order on purpose: tone goes by place in the palette, mix and trace (whose flat
    // cells are fills) by place in the palette ordered by measured ink ("#x. "). Trace reads a
    // mostly dark picture as light lines on dark: black is its paper.
    const QString palette = QStringLiteral(" .x#");
    struct Case {
        int level;
        QString tone, mix, trace;
    };
    const Case cases[] = {
        {0, " ", "#", " "}, {128, "x", ".", "."}, {235, "#", " ", " "}, {255, "#", " ", " "}};
    for (const Case& c : cases) {
        const Picture flat = zumbrel::test::flatPicture(12, 24, c.level);
        EXPECT_EQ(convert(flat, shapeParams(ConvertMode::Trace, false, palette, shapes)), c.trace)
            << c.level;
        EXPECT_EQ(convert(flat, shapeParams(ConvertMode::Tone, false, palette, shapes)), c.tone)
            << c.level;
        EXPECT_EQ(convert(flat, shapeParams(ConvertMode::Mix, false, palette, shapes)), c.mix)
            << c.level;
    }
}

TEST(ShapeModes, MixedModeLeavesFlatPicturesAsToneAndTheRunStreamsInEveryMode) {
    GlyphShapes shapes(fakeGlyph);
    const Picture sharp =
        greyPicture(97, 61, [](int x, int y) { return (x / 7 + y / 5) % 3 == 0 ? 0 : 255; });
    for (const bool zen : {false, true})
        for (const int width : {2, 9, 40}) {
            // Palettes darkest first in the font's measured ink, and the same units shuffled:
            // mixed mode reads the shuffled one in measured order.
            const QString palette = zen ? "■－　" : "#x. ";
            const QString shuffled = zen ? "－　■" : ".# x";
            RunParams tone = shapeParams(ConvertMode::Tone, zen, palette, shapes);
            tone.textWidth = width;
            RunParams mix = tone;
            mix.mode = ConvertMode::Mix;
            RunParams mixShuffled = shapeParams(ConvertMode::Mix, zen, shuffled, shapes);
            mixShuffled.textWidth = width;
            SCOPED_TRACE(testing::Message() << width << (zen ? " zenkaku" : ""));
            for (const int level : {0, 40, 128, 201, 255}) {
                const Picture flat = zumbrel::test::flatPicture(97, 61, level);
                const auto toneText = convertText(flat.view(), tone);
                EXPECT_EQ(convertText(flat.view(), mix), toneText) << level;
                EXPECT_EQ(convertText(flat.view(), mixShuffled), toneText) << level;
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
                TextRun run(
                    sharp.W, sharp.H, p, {},
                    [&](QByteArrayView line) {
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
                    EXPECT_TRUE(fakeGlyph({}, 9, ch) || palette.contains(ch)) << int(ch.unicode());
                }
                EXPECT_FALSE(whole.contains('?'));
            }
        }
}

TEST(ShapeModes, CharacterSetsEncodeInTheirWidthAndMissingCharactersAreSkipped) {
    for (const QString& c : halfWidthLineSet())
        EXPECT_EQ(toCodePage(c).size(), 1) << c.toStdString();
    for (const QString& c : fullWidthLineSet())
        EXPECT_EQ(toCodePage(c).size(), 2) << c.toStdString();
    EXPECT_FALSE(halfWidthLineSet().contains("?"));
    EXPECT_TRUE(halfWidthLineSet().contains("ｱ"));
    EXPECT_TRUE(fullWidthLineSet().contains("／"));

    // Characters the font lacks never come out, not even from the palette.
    int drawn = 0;
    GlyphShapes shapes([&](const QString& f, int s, const QString& t) {
        ++drawn;
        return fakeGlyph(f, s, t);
    });
    const Picture noisy = zumbrel::test::noise(60, 40, 7);
    RunParams p = shapeParams(ConvertMode::Trace, false, "@#x. ", shapes);
    p.textWidth = 20;
    const QString text = fromCodePage(convertText(noisy.view(), p).value());
    EXPECT_FALSE(text.contains(u'@'));
    EXPECT_FALSE(text.contains(u'?'));
    // Drawn once per font and size: a second set over another palette draws only what is new.
    const int first = drawn;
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
                CellCache cache;
                struct Step {
                    const Picture* picture;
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
                    EXPECT_EQ(cache.convert(s.picture->view(), s.content, p),
                              convertText(s.picture->view(), p));
                }
            }
}

TEST(ShapeModes, TheShapeSearchFindsTheNearestCandidateAndTiesGoToTheFirst) {
    // Random ink for 150 half-width and 150 full-width candidates, some repeated: the search
    // must pick what comparing every candidate picks, the first of equal ones.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> ink(0.f, 1.f);
    const auto shape = [&](int dims) {
        std::vector<float> v(static_cast<size_t>(dims));
        for (float& x : v)
            x = ink(rng) * ink(rng);
        return v;
    };
    std::vector<ShapeChoice::Shape> halves, whole;
    for (int k = 0; k < 150; ++k) {
        halves.push_back({QByteArray(1, char(0x21 + k % 94 + (k >= 94 ? 0x80 : 0))),
                          k % 17 == 16 ? halves[size_t(k - 5)].ink : shape(18)});
        whole.push_back({QByteArray(1, char(0x90 + k / 100)) + char(0x40 + k % 100),
                         k % 13 == 12 ? whole[size_t(k - 3)].ink : shape(36)});
    }
    const ShapeChoice half(false, halves, {}, QByteArray(" "), {std::nullopt});
    const ShapeChoice full(true, whole, halves, toCodePage(QStringLiteral("　")), {std::nullopt});
    const auto distance = [](const std::vector<float>& v, const float* t, int stride, int at) {
        double d = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const int dims = int(v.size());
            const int x = int(i) % (dims / kBlocksY), y = int(i) / (dims / kBlocksY);
            d += std::pow(double(t[y * stride + at + x]) - v[i], 2);
        }
        return d;
    };
    // The first nearest of a set and whether it is clearly nearer than every other shape.
    const auto nearest = [&](const std::vector<ShapeChoice::Shape>& set, const float* t, int stride,
                             int at) {
        size_t best = 0;
        double d = 1e30, second = 1e30;
        for (size_t k = 0; k < set.size(); ++k) {
            const double dk = distance(set[k].ink, t, stride, at);
            if (dk < d) {
                if (set[k].ink != set[best].ink) second = d;
                d = dk, best = k;
            } else if (dk < second && set[k].ink != set[best].ink) {
                second = dk;
            }
        }
        return std::tuple(best, d, second - d > 0.02);
    };
    // Every path this processor runs, forced in turn: the plain one runs everywhere.
    int paths = 0;
    std::vector<QByteArray> plainChoices; // every choice of the plain path, ties included
    for (const ShapeSearch path : {ShapeSearch::Plain, ShapeSearch::Sse2, ShapeSearch::Avx2}) {
        if (!useShapeSearch(path)) continue;
        ++paths;
        SCOPED_TRACE(int(path));
        int compared = 0;
        std::mt19937 again(11);
        rng = again;
        std::vector<QByteArray> choices;
        for (int trial = 0; trial < 400; ++trial) {
            const bool zen = trial % 2;
            const int dims = zen ? 36 : 18;
            std::vector<float> target = shape(dims);
            const std::vector<float>& strokes = target;
            char out[2] = {};
            (zen ? full : half).nearestShape(target.data(), out);
            choices.emplace_back(out, zen ? 2 : 1);
            if (!zen) {
                const auto [k, d, clear] = nearest(halves, strokes.data(), 3, 0);
                if (!clear) continue;
                EXPECT_EQ(out[0], halves[k].bytes[0]) << trial;
            } else {
                const auto [w, dw, clearW] = nearest(whole, strokes.data(), 6, 0);
                const auto [l, dl, clearL] = nearest(halves, strokes.data(), 6, 0);
                const auto [r, dr, clearR] = nearest(halves, strokes.data(), 6, 3);
                if (!clearW || !clearL || !clearR || std::abs(dw - (dl + dr)) < 0.02) continue;
                const QByteArray expected =
                    dw < dl + dr ? whole[w].bytes : halves[l].bytes + halves[r].bytes;
                EXPECT_EQ(QByteArray(out, 2), expected) << trial;
            }
            ++compared;
        }
        EXPECT_GT(compared, 200);
        if (plainChoices.empty()) plainChoices = choices;
        EXPECT_EQ(choices, plainChoices);
    }
    useShapeSearch(ShapeSearch::Best);
    EXPECT_GE(paths, 1);
}
