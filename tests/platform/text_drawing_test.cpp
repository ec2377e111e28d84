#include "platform/text_drawing.h"

#include "command/convert_session.h"
#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/text_convert.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zumbrel::platform;

TEST(TextDrawing, DefaultFontIsJapaneseMonospaceTwoToOne) {
    const QFont f = viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("IPAGothic"));
    const QFontMetrics fm(f);
    const int half = fm.horizontalAdvance(QStringLiteral("#"));
    EXPECT_GT(half, 0);
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("圏")), 2 * half);
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("　")), 2 * half);
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("ab")), 2 * half);
}

// A stored size outside what can be drawn is applied within bounds (a huge one used to give an
// empty view after gigabytes of glyph rasterising).
TEST(TextDrawing, ViewFontSizeIsHeldWithinDrawableBounds) {
    struct Case {
        int points, pixels;
    };
    const Case cases[] = {{9, 12},      {1, 1},       {0, 1},        {-300, 1},
                          {1638, 2184}, {1639, 2184}, {16001, 2184}, {32767, 2184}};
    for (const Case& c : cases)
        EXPECT_EQ(viewFont(QString::fromUtf8("ＭＳ ゴシック"), c.points).pixelSize(), c.pixels)
            << c.points;
}

TEST(TextDrawing, MeasuresLinesAtCrLf) {
    const QFont f = viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    const QFontMetrics fm(f);
    const int half = fm.horizontalAdvance(QStringLiteral("#"));
    EXPECT_EQ(measureText(f, QStringLiteral("ab\r\nabcd\r\nx")), QSize(4 * half, 3 * fm.height()));
    EXPECT_EQ(measureText(f, QStringLiteral("a\nb")).height(), fm.height()); // LF alone is no break
    EXPECT_EQ(measureText(f, QStringLiteral("")).width(), 0);
}

TEST(TextDrawing, DrawsEachLineOneLineHeightDown) {
    const QFont f = viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    const QSize size = measureText(f, QStringLiteral("#\r\n\r\n#"));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    drawText(p, f, QStringLiteral("#\r\n\r\n#"));
    p.end();
    const int lh = QFontMetrics(f).height();
    const auto inkInRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    EXPECT_GT(inkInRows(0, lh), 0);
    EXPECT_EQ(inkInRows(lh, 2 * lh), 0);
    EXPECT_EQ(inkInRows(0, lh), inkInRows(2 * lh, 3 * lh));
    // No smoothing: every pixel is black or white.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(c == 0 || c == 0xFFFFFF);
        }
}

TEST(TextDrawing, PaletteSortWithRealFontMeasuresBlackPixels) {
    const QFont font = zumbrel::platform::viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    const zumbrel::engine::DarknessMeter meter = [&](const QString& u) {
        return darknessOf(font, u);
    };
    EXPECT_EQ(meter(QStringLiteral(" ")), 0);
    EXPECT_GT(meter(QStringLiteral("#")), meter(QStringLiteral(".")));
    EXPECT_GT(meter(QString::fromUtf8("圏")), meter(QString::fromUtf8("．")));
    const QString sorted =
        *zumbrel::command::sortPaletteByTone(QStringLiteral(" .:#"), false, meter);
    EXPECT_EQ(sorted.front(), u'#');
    EXPECT_EQ(sorted.back(), u' ');
}

TEST(TextDrawing, GlyphShapesComeFromTheViewFontAndLineCellsTraceAsStrokes) {
    const zumbrel::engine::GlyphPort port = viewGlyphPort();
    const QString font = QString::fromUtf8("ＭＳ ゴシック");
    const QFontMetrics fm(viewFont(font, 9));
    // Drawn at the size the view gives it; a character that no installed font has is missing.
    const auto bar = port(font, 9, QStringLiteral("|"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->width, fm.horizontalAdvance(QStringLiteral("|")));
    EXPECT_EQ(bar->height, fm.height());
    EXPECT_FALSE(port(font, 9, QString(QChar(0xE000))));

    using namespace zumbrel::engine;
    GlyphShapes shapes(port);
    RunParams p;
    p.textWidth = 1;
    p.textTable = QString::fromUtf16(kDefaultTextTable);
    p.mode = ConvertMode::Trace;
    p.shapes = shapes.choiceFor(font, 9, false, toCodePage(p.textTable));
    // One half-width cell of 12 by 24 pixels: a vertical stroke where '|' has its ink, and a
    // horizontal one across the middle.
    const auto cell = [&](auto black) {
        std::vector<unsigned char> px(12 * 24 * 4, 255);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 12; ++x)
                if (black(x, y)) std::fill_n(&px[size_t(y * 12 + x) * 4], 3, 0);
        return fromCodePage(convertText({12, 24, 48, px.data()}, p).value());
    };
    int left = 6, right = -1;
    for (int x = 0; x < bar->width; ++x)
        for (int y = 0; y < bar->height; ++y)
            if (bar->ink[size_t(y * bar->width + x)] > 0.5f)
                left = std::min(left, x), right = std::max(right, x);
    // A stroke a third of the cell wide, in the third that holds the bar's ink.
    ASSERT_EQ(left * 3 / bar->width, right * 3 / bar->width);
    const int x0 = left * 3 / bar->width * 4;
    const QString vertical = cell([&](int x, int) { return x >= x0 && x < x0 + 4; });
    EXPECT_TRUE(QStringLiteral("|!lI1").contains(vertical)) << vertical.toStdString();
    EXPECT_TRUE(QStringLiteral("-~").contains(cell([](int, int y) { return y >= 11 && y < 14; })));
}

// Copying each character's ink gives exactly the pixels of shaping every line: in the view's
// monospace face, half- and full-width, in any pen colour, and on rows cut off by the image's
// edge. Proportional faces, ligatures, overhangs and combining marks are drawn shaped.
TEST(TextDrawing, CopiedCharactersEqualShapedLines) {
    struct Case {
        const char* family;
        int points;
        const char* text;
        QColor pen;
        bool copies; // a face and text the copies can draw exactly
    };
    const Case cases[] = {
        {"ＭＳ ゴシック", 9, "#@%&X27/1:.  \r\n:.#@%&X27/1\r\n\r\n  ..::", Qt::black, true},
        {"ＭＳ ゴシック", 12, "圏国◎○＊＋：．\r\n＋：．　圏国◎ab#", QColor(200, 30, 90), true},
        {"IPAPMincho", 10, "Wi,fi fl ffi AV To\r\nMW#@%&$8BHKOo=+*;:-,.", Qt::black, false},
        {"DejaVu Sans", 9, "fi fl ff AVA Ty.\r\nWAVE -> e\u0301a\u0308", QColor(0, 0, 255), false},
        {"DejaVu Serif", 16, "fjord ljx gyp\r\nQ_j", Qt::white, false},
        // The font dialog's largest size still copies; the largest a settings file can give is
        // drawn shaped, where checking the copies would take gigabytes.
        {"ＭＳ ゴシック", 72, "#@:.\r\n.:@#", Qt::black, true},
        {"ＭＳ ゴシック", kMaxViewFontPoints, "#@\r\n.:", Qt::black, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        QFont f = viewFont(QString::fromUtf8(c.family), c.points);
        const QString text = QString::fromUtf8(c.text);
        const QStringList lines = textLines(text);
        EXPECT_EQ(copiesCharacters(f, text), c.copies);
        // Narrower than the text: the copies stop at the edge as the painter clips.
        const QSize size = measureText(f, text) - QSize(5, 3);
        const auto drawn = [&](auto draw) {
            QImage img(size, QImage::Format_RGB32);
            img.fill(QColor(90, 140, 60));
            QPainter p(&img);
            p.setPen(c.pen);
            draw(p, f, lines, 0, lines.size(), QPoint(1, -2));
            return img;
        };
        const QImage copied = drawn([](auto&&... a) { drawLines(a...); });
        const QImage shaped = drawn([](auto&&... a) { drawLinesShaped(a...); });
        EXPECT_EQ(copied, shaped);
        // Line by line, as a rendering in steps draws, gives the same.
        QImage stepped(size, QImage::Format_RGB32);
        stepped.fill(QColor(90, 140, 60));
        QPainter p(&stepped);
        p.setPen(c.pen);
        for (qsizetype i = 0; i < lines.size(); ++i)
            drawLines(p, f, lines, i, i + 1, QPoint(1, -2));
        p.end();
        EXPECT_EQ(stepped, shaped);
    }
}
