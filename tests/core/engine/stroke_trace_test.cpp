#include "block_fixtures.h"
#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/stroke_trace.h"
#include "engine/text_convert.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zumbrel::engine;
using zumbrel::test::greyPicture;
using zumbrel::test::Picture;

namespace {

// A font of strokes drawn as 2-pixel bands between two points, 12 by 24 pixels half-width and
// 24 by 24 full-width; '`' stands for the falling stroke half-width fonts draw, and 'A' is a
// letter the font has but trace must never use for a line.
std::optional<GlyphBitmap> strokeFont(const QString&, int, const QString& text) {
    struct Glyph {
        char16_t ch;
        float x0, y0, x1, y1; // fractions of the glyph; x0 < 0 draws nothing, x0 > 1 fills
    };
    static const Glyph half[] = {
        {u' ', -1, 0, 0, 0},      {u'#', 2, 0, 0, 0},     {u'.', .4f, .9f, .6f, .9f},
        {u'|', .5f, 0, .5f, 1},   {u'-', 0, .5f, 1, .5f}, {u'_', 0, .93f, 1, .93f},
        {u'~', 0, .07f, 1, .07f}, {u'/', 0, 1, 1, 0},     {u'`', 0, 0, 1, 1},
        {u'A', .1f, 1, .5f, 0},
    };
    static const Glyph full[] = {
        {u'　', -1, 0, 0, 0},    {u'■', 2, 0, 0, 0},        {u'｜', .5f, 0, .5f, 1},
        {u'ー', 0, .5f, 1, .5f}, {u'＿', 0, .93f, 1, .93f}, {u'￣', 0, .07f, 1, .07f},
        {u'／', 0, 1, 1, 0},     {u'＼', 0, 0, 1, 1},
    };
    const auto draw = [](const Glyph& g, int w) {
        GlyphBitmap b{w, 24, std::vector<float>(size_t(w) * 24)};
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < w; ++x) {
                if (g.x0 < 0) continue;
                if (g.x0 > 1) {
                    b.ink[size_t(y * w + x)] = 1;
                    continue;
                }
                // Distance of the pixel's middle from the segment, in pixels.
                const float ax = g.x0 * w, ay = g.y0 * 24, bx = g.x1 * w, by = g.y1 * 24;
                const float px = x + .5f, py = y + .5f, dx = bx - ax, dy = by - ay;
                const float t =
                    std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
                const float d = std::hypot(px - ax - t * dx, py - ay - t * dy);
                b.ink[size_t(y * w + x)] = d <= 1.f ? 1.f : 0.f;
            }
        return b;
    };
    for (const Glyph& g : half)
        if (text == QString(QChar(g.ch))) return draw(g, 12);
    for (const Glyph& g : full)
        if (text == QString(QChar(g.ch))) return draw(g, 24);
    return std::nullopt;
}

// Converts in trace mode with a tone range that would throw light ink away in tone mode.
QStringList trace(const Picture& picture, int columns, bool zen, bool reverse = false) {
    static GlyphShapes shapes(strokeFont);
    RunParams p;
    p.zenFlg = zen;
    p.textWidth = columns;
    p.textTable = QStringLiteral("#. ");
    p.zenTable = QString::fromUtf8("■　");
    p.lo = 0;
    p.hi = 128;
    p.rvFlg = reverse;
    p.mode = ConvertMode::Trace;
    p.shapes = shapes.choiceFor(QStringLiteral("Strokes"), 9, zen,
                                toCodePage(zen ? p.zenTable : p.textTable));
    return fromCodePage(convertText(picture.view(), p).value()).split(QStringLiteral("\r\n"));
}

bool blankCell(const QString& c) {
    return c.trimmed().isEmpty() || c == QString::fromUtf8("　");
}

// The cells of a traced line: characters, or in full-width text the wide character or pair.
QStringList cellsOf(const QString& line, bool zen) {
    QStringList cells;
    for (qsizetype i = 0; i < line.size();) {
        const bool narrow = toCodePage(line.mid(i, 1)).size() == 1;
        const qsizetype n = zen && narrow ? 2 : 1;
        cells.append(line.mid(i, n));
        i += n;
    }
    return cells;
}

} // namespace

TEST(StrokeTrace, AOnePixelLineIsDrawnAtEveryOffsetInACell) {
    // Ten cells a line, three lines: the line moves pixel by pixel through the middle line's
    // cells (or the fifth column's), light grey, which this tone range would draw blank.
    for (const bool zen : {false, true}) {
        const int cw = zen ? 24 : 12, ch = 24, W = 10 * cw, H = 3 * ch;
        for (int at = 0; at < ch; ++at) {
            SCOPED_TRACE(testing::Message() << (zen ? "full" : "half") << " row " << at);
            const Picture across =
                greyPicture(W, H, [&](int, int y) { return y == ch + at ? 150 : 255; });
            const QStringList text = trace(across, zen ? 20 : 10, zen);
            for (int col = 0; col < 10; ++col) {
                bool drawn = false;
                for (const QString& line : text)
                    drawn = drawn || !blankCell(cellsOf(line, zen)[col]);
                EXPECT_TRUE(drawn) << col << ": " << text.join(u'/').toStdString();
            }
        }
        for (int at = 0; at < cw; ++at) {
            SCOPED_TRACE(testing::Message() << (zen ? "full" : "half") << " column " << at);
            const Picture down =
                greyPicture(W, H, [&](int x, int) { return x == 4 * cw + at ? 150 : 255; });
            for (const QString& line : trace(down, zen ? 20 : 10, zen)) {
                const QStringList cells = cellsOf(line, zen);
                EXPECT_TRUE(!blankCell(cells[3]) || !blankCell(cells[4]) || !blankCell(cells[5]))
                    << line.toStdString();
            }
        }
    }
}

TEST(StrokeTrace, EachDirectionTakesItsStrokeTheSameAlongTheLine) {
    struct Case {
        const char* what;
        std::function<double(double x, double y)> distance; // from the line, in pixels
        QString family; // half-width strokes alone or in pairs, and full-width ones
    };
    // Two pixels wide through a picture of 20 by 10 half-width cells (12 by 24 pixels).
    const double r2 = std::sqrt(2.0);
    const Case cases[] = {
        {"horizontal", [](double, double y) { return std::abs(y - 110); }, "-_~ーー＿￣"},
        {"vertical", [](double x, double) { return std::abs(x - 113); }, "|｜"},
        // A 45-degree line crosses two half-width cells a line: one full-width diagonal over
        // both, as a person draws it, and half-width text keeps its width.
        {"rising", [&](double x, double y) { return std::abs(x - 120 + y - 120) / r2; }, "／"},
        {"falling", [&](double x, double y) { return std::abs(x - 120 - y + 120) / r2; }, "＼"},
    };
    for (const Case& c : cases)
        for (const bool zen : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (zen ? " full" : " half"));
            const Picture picture = greyPicture(
                240, 240, [&](int x, int y) { return c.distance(x + .5, y + .5) <= 1 ? 0 : 255; });
            QStringList marks;
            for (const QString& line : trace(picture, 20, zen)) {
                EXPECT_EQ(toCodePage(line).size(), 20) << line.toStdString();
                for (const QString& cell : cellsOf(line, zen))
                    if (!blankCell(cell)) marks.append(cell);
            }
            ASSERT_FALSE(marks.isEmpty());
            int inFamily = 0;
            for (const QString& m : marks) {
                bool all = true;
                for (const QChar ch : m)
                    all = all && (ch == u' ' || c.family.contains(ch));
                inFamily += all;
            }
            EXPECT_GE(inFamily, int(marks.size()) * 9 / 10) << marks.join(u'·').toStdString();
            // A straight line keeps one character along its length.
            QStringList kinds = marks;
            kinds.removeDuplicates();
            EXPECT_EQ(kinds.size(), 1) << kinds.join(u'·').toStdString();
        }
}

TEST(StrokeTrace, ALineOnACellBorderIsDrawnOnce) {
    // Two pixels wide, one on each side of the border between the fourth and fifth columns, and
    // between the second and third lines.
    const Picture down =
        greyPicture(120, 96, [](int x, int) { return x == 47 || x == 48 ? 0 : 255; });
    for (const QString& line : trace(down, 10, false))
        EXPECT_EQ(line.count(u' '), 9) << line.toStdString();
    const Picture across =
        greyPicture(120, 96, [](int, int y) { return y == 47 || y == 48 ? 0 : 255; });
    const QStringList text = trace(across, 10, false);
    for (int col = 0; col < 10; ++col) {
        int drawn = 0;
        for (const QString& line : text)
            drawn += line[col] != u' ';
        EXPECT_EQ(drawn, 1) << col << ": " << text.join(u'/').toStdString();
    }
}

TEST(StrokeTrace, LightLinesOnDarkTraceLikeDarkLinesOnLightAndOnlyStrokesDrawLines) {
    // A box, a diagonal and a filled block: dark on white, and the same picture inverted.
    const auto drawing = [](int x, int y) {
        const bool box = (x >= 20 && x <= 140 && (y == 20 || y == 21 || y == 100)) ||
                         ((x == 20 || x == 140) && y >= 20 && y <= 100);
        const bool diagonal = std::abs((x - 160) + (y - 20)) <= 1 && y < 110;
        const bool block = x >= 190 && x < 230 && y >= 40 && y < 100;
        return box || diagonal || block;
    };
    const Picture dark =
        greyPicture(240, 120, [&](int x, int y) { return drawing(x, y) ? 20 : 235; });
    const Picture light =
        greyPicture(240, 120, [&](int x, int y) { return drawing(x, y) ? 235 : 20; });
    for (const bool zen : {false, true}) {
        const QStringList text = trace(dark, 20, zen);
        EXPECT_EQ(trace(light, 20, zen), text);
        // Inversion turns the choice round: the light picture is then read as it stands.
        EXPECT_NE(trace(light, 20, zen, true), text);
        const QString all = text.join(QString());
        // The filled block is the palette's fill; lines are strokes, never the letter.
        EXPECT_TRUE(all.contains(zen ? u'■' : u'#')) << all.toStdString();
        EXPECT_FALSE(all.contains(u'A'));
        for (const QChar c : all)
            EXPECT_TRUE(QString::fromUtf8(" #.|-_~/`　■｜ー＿￣／＼").contains(c))
                << int(c.unicode());
    }
}
