#include "block_fixtures.h"
#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/pixel_level.h"
#include "engine/rounding.h"
#include "engine/text_convert.h"
#include "engine/tone_scan.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zumbrel::engine;
using zumbrel::engine::fromCodePage;
using zumbrel::test::flatPicture;
using zumbrel::test::greyPicture;
using zumbrel::test::noise;
using zumbrel::test::Picture;

namespace {

RunParams halfWidth(int width) {
    RunParams p;
    p.textWidth = width;
    p.textTable = QString::fromUtf16(kDefaultTextTable);
    p.zenTable = QString::fromUtf16(kDefaultZenTable);
    return p;
}

RunParams fullWidth(int width) {
    RunParams p = halfWidth(width);
    p.zenFlg = true;
    return p;
}

QByteArray run(const Picture& picture, const RunParams& p) {
    const auto out = convertText(picture.view(), p);
    EXPECT_TRUE(out.has_value());
    return out.value_or(QByteArray("<stopped>"));
}

} // namespace

TEST(TextConvert, CellsLinesAndLineBreaks) {
    // 4 x 4, half-width, 2 columns: one line of two cells of 2 x 4 pixels, no CR LF.
    EXPECT_EQ(run(greyPicture(4, 4, [](int x, int) { return x < 2 ? 0 : 255; }), halfWidth(2)),
              QByteArray("# "));
    // Full-width with 2 or 3 columns: one cell of 4 x 4, one 2-byte unit.
    for (int width : {2, 3})
        EXPECT_EQ(fromCodePage(run(flatPicture(4, 4, 0), fullWidth(width))), u"圏");
    // 10 x 5 with 5 columns: d = 2, f = 4; the second line is made from row 4 alone.
    EXPECT_EQ(run(greyPicture(10, 5, [](int, int y) { return y == 4 ? 255 : 0; }), halfWidth(5)),
              QByteArray("#####\r\n     "));
    // 10 wide with 3 columns: cells read columns 0-3, 3-6 and 6-9, sharing 3 and 6.
    EXPECT_EQ(run(greyPicture(10, 1, [](int x, int) { return x == 3 || x == 6 ? 255 : 0; }),
                  halfWidth(3)),
              QByteArray("&7&")); // 255/4 -> 64 (k 3); 510/4 = 127.5 -> 128 (k 6)
}

TEST(TextConvert, TonesThroughRangeInversionAndPalette) {
    struct Case {
        int level;
        bool reverse;
        int lo, hi;
        char expected;
    };
    const Case cases[] = {
        {0, false, 0, 255, '#'},     {255, false, 0, 255, ' '},
        {128, false, 0, 255, '7'},   {255, true, 0, 255, '#'},
        {0, true, 0, 255, ' '},      {100, false, 100, 200, '#'}, // at lo: darkest
        {99, false, 100, 200, '#'},                               // below lo: held at 0
        {201, false, 100, 200, ' '},                              // above hi: held at 255
        {150, false, 100, 200, '7'}, // (50 * 255 / 100) = 127.5 -> 128 (halves to even)
        {0, false, 254, 255, '#'},   {255, false, 254, 255, ' '},
    };
    for (const Case& c : cases) {
        RunParams p = halfWidth(1);
        p.rvFlg = c.reverse;
        p.lo = c.lo;
        p.hi = c.hi;
        EXPECT_EQ(run(flatPicture(2, 2, c.level), p), QByteArray(1, c.expected))
            << c.level << " " << c.reverse << " " << c.lo << ":" << c.hi;
    }
}

TEST(TextConvert, AverageRoundsHalfToEven) {
    // Two pixels 0 and 1: 0.5 -> 0; 1 and 2: 1.5 -> 2. With 256 units one unit per tone shows it:
    // a full-width palette of 256 half-width pairs.
    RunParams p = fullWidth(2);
    p.zenTable.clear();
    for (int i = 0; i < 256; ++i)
        p.zenTable += QChar(u'A' + i / 16) + QString(QChar(u'a' + i % 16));
    const auto unitOf = [&](int a, int b) {
        const QByteArray out = run(greyPicture(2, 1, [=](int x, int) { return x ? b : a; }), p);
        return p.zenTable.indexOf(fromCodePage(out)) / 2;
    };
    EXPECT_EQ(unitOf(0, 1), 0);
    EXPECT_EQ(unitOf(1, 2), 2);
    EXPECT_EQ(unitOf(2, 3), 2);
    EXPECT_EQ(unitOf(200, 201), 200);
}

TEST(TextConvert, UnitIndexInDoublePrecision) {
    // 186 units, v = 128: floor(128 / (256 / 186)) is 92, where integers would give 93.
    QString zen;
    for (char16_t c = u'ぁ'; zen.size() < 83; ++c)
        zen += QChar(c);
    for (char16_t c = u'ァ'; zen.size() < 169; ++c)
        zen += QChar(c);
    for (char16_t c = u'Ａ'; zen.size() < 186; ++c)
        zen += QChar(c);
    ASSERT_EQ(zumbrel::engine::toCodePage(zen).size(), 372);
    RunParams p = fullWidth(2);
    p.zenTable = zen;
    EXPECT_EQ(fromCodePage(run(flatPicture(2, 2, 128), p)), zen.mid(92, 1));
    EXPECT_EQ(fromCodePage(run(flatPicture(2, 2, 255), p)), zen.right(1));
}

TEST(TextConvert, SinglePrecisionTestsAndRepeatedAddition) {
    // W 4, 3 columns: d = 4/3, f = 8/3, added up line by line.
    // H 16: the seventh line would start at y just below 16, which is 16 in single precision.
    EXPECT_EQ(run(flatPicture(4, 16, 0), halfWidth(3)).count("\r\n"), 5);
    // H 41: the last line's second row (y + 1 just below 41) is not read: only row 39 counts.
    const QByteArray last =
        run(greyPicture(4, 41, [](int, int y) { return y == 40 ? 0 : 255; }), halfWidth(3));
    EXPECT_TRUE(last.endsWith("\r\n   ")) << last.right(8).toStdString();
    // H 17: by repeated addition the last line is row 15 alone; y = 6 f would give row 16.
    const QByteArray added =
        run(greyPicture(4, 17, [](int, int y) { return y == 16 ? 0 : 255; }), halfWidth(3));
    EXPECT_TRUE(added.endsWith("\r\n   ")) << added.right(8).toStdString();
}

TEST(TextConvert, HugeCellDoesNotOverflow) {
    // One cell of 4200 x 4200 white pixels: a level sum beyond 32 bits, unsigned ones included.
    EXPECT_EQ(run(flatPicture(4200, 4200, 255), halfWidth(1)), QByteArray(" "));
}

TEST(TextConvert, OrientationAndChannels) {
    // Top half black, bottom white: the first line is the top.
    EXPECT_EQ(run(greyPicture(2, 8, [](int, int y) { return y < 4 ? 0 : 255; }), halfWidth(1)),
              QByteArray("#\r\n "));
    const Picture green = [] {
        Picture img(2, 2);
        for (int i = 0; i < 4; ++i)
            img.set(i % 2, i / 2, 0, 255, 0);
        return img;
    }();
    RunParams p = halfWidth(1);
    p.channels = {false, true, false};
    EXPECT_EQ(run(green, p), QByteArray(" "));
    p.channels = {true, false, true};
    EXPECT_EQ(run(green, p), QByteArray("#"));
}

TEST(TextConvert, ProgressAndStop) {
    const Picture picture = flatPicture(40, 1000, 128); // 20 columns: d = 2, f = 4, 250 lines
    const PixelView b = picture.view();
    std::vector<int> shown;
    int cells = 0;
    RunHooks hooks{[&](int p) { shown.push_back(p); }, [&] { return ++cells < 0; }};
    ASSERT_TRUE(convertText(b, halfWidth(20), hooks).has_value());
    EXPECT_EQ(cells, 20 * 250);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 99);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()); // only on change
    EXPECT_EQ(shown.size(), 100u);

    cells = 0;
    hooks.shouldStop = [&] { return ++cells == 3; };
    EXPECT_FALSE(convertText(b, halfWidth(20), hooks).has_value());
    EXPECT_EQ(cells, 3); // ends at the check, before the third cell
}

namespace {

// The run exactly as the rules state it, cell by cell and pixel by pixel, with no shortcut:
// what the row-by-row run must reproduce.
QByteArray referenceRun(const PixelView& b, const RunParams& p) {
    const int e = p.zenFlg ? p.textWidth / 2 : p.textWidth;
    const int u = p.zenFlg ? 2 : 1;
    const QByteArray P = zumbrel::engine::toCodePage(p.zenFlg ? p.zenTable : p.textTable);
    const int N = int(P.size() / u);
    const double d = double(b.W) / e, f = p.zenFlg ? d : 2 * d, g = 256.0 / N;
    QByteArray text;
    for (double y = 0; float(y) < b.H; y += f) {
        for (int col = 0; col < e; ++col) {
            const double x0 = double(b.W) / e * col;
            qint64 sum = 0, n = 0;
            for (int dy = 0; dy < f && float(y + dy) < b.H; ++dy)
                for (int dx = 0; dx < d; ++dx) {
                    sum += pixelLevel(b, int(std::floor(x0 + dx)), int(std::floor(y + dy)),
                                      p.channels);
                    ++n;
                }
            const double a = roundHalfEven(double(sum) / double(n));
            double t = roundHalfEven((a - p.lo) * 255 / (p.hi - p.lo));
            t = t < 0 ? 0 : t > 255 ? 255 : t;
            const double v = p.rvFlg ? 255 - t : t;
            const int k = int(std::floor(v / g));
            text.append(P.mid(qsizetype(k) * u, u));
        }
        text.append("\r\n");
    }
    text.chop(2);
    return text;
}

// Rows fed one at a time, as a decoder hands them over.
std::optional<QByteArray> rowByRow(const PixelView& view, const RunParams& p,
                                   TextRun::ToneChoice tone = {}) {
    QByteArray text;
    int lines = 0;
    TextRun run(
        view.W, view.H, p, {},
        [&](QByteArrayView line) {
            if (lines++) text.append("\r\n");
            text.append(line);
            return true;
        },
        std::move(tone));
    std::vector<unsigned char> row(size_t(view.W) * 4);
    for (int y = 0; y < view.H; ++y) {
        // A buffer of its own each row: the run must not keep a pointer into a row.
        std::memcpy(row.data(), view.row(y), row.size());
        if (!run.addRow(row.data())) return std::nullopt;
        std::memset(row.data(), 0xA5, row.size());
    }
    if (!run.finish()) return std::nullopt;
    return text;
}

RunParams params(int width, bool zen, bool reverse, ChannelFlags ch, int lo, int hi) {
    RunParams p;
    p.textWidth = width;
    p.zenFlg = zen;
    p.rvFlg = reverse;
    p.channels = ch;
    p.lo = lo;
    p.hi = hi;
    p.textTable = QString::fromUtf16(kDefaultTextTable);
    p.zenTable = QString::fromUtf16(kDefaultZenTable);
    return p;
}

} // namespace

TEST(TextRun, RowByRowEqualsTheRulesAndTheBlockRun) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1},   {1, 7},   {2, 5},    {3, 7},    {10, 5},   {37, 23},
                          {64, 48}, {200, 3}, {333, 41}, {480, 97}, {999, 11}, {1001, 2}};
    const int widths[] = {1, 2, 3, 80, 200, 333, 999};
    int seed = 1;
    for (const Size sz : sizes) {
        const Picture img = noise(sz.w, sz.h, quint32(seed++));
        const PixelView block = img.view();
        for (const int width : widths)
            for (const bool zen : {false, true}) {
                if (zen && width < 2) continue;
                const RunParams p =
                    params(width, zen, width % 2 == 1,
                           width == 80 ? ChannelFlags{true, false, true} : ChannelFlags{},
                           width == 333 ? 40 : 0, width == 333 ? 200 : 255);
                SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " width " << width
                                                << (zen ? " zenkaku" : ""));
                const QByteArray expected = referenceRun(block, p);
                EXPECT_EQ(expected.size(), textSize(sz.w, sz.h, p));
                EXPECT_EQ(convertText(block, p).value_or("<none>"), expected);
                EXPECT_EQ(rowByRow(block, p).value_or("<none>"), expected);
            }
    }
}

TEST(TextRun, RowsTakenAsTheDoubleSumFloorsThem) {
    // 64 x 48 at 80 columns: f = 1.6, and the eleventh line starts at y just below 16, where
    // y + 1 rounds up to 17: that line reads rows 15 and 17, and no line reads row 16.
    const Picture b =
        zumbrel::test::greyPicture(64, 48, [](int, int y) { return y == 16 ? 0 : 255; });
    const QByteArray text = convertText(b.view(), params(80, false, false, {}, 0, 255)).value();
    EXPECT_EQ(text, QByteArray(80, ' ').append("\r\n").repeated(30).chopped(2));
}

TEST(TextRun, AreasGiveTheTextOfTheCopiedArea) {
    const Picture img = noise(97, 61, 5);
    const QRect areas[] = {{0, 0, 97, 61}, {13, 7, 40, 30}, {96, 0, 1, 61}, {0, 60, 97, 1}};
    for (const QRect& r : areas)
        for (const int width : {1, 80, 333}) {
            const RunParams p = params(width, false, false, {}, 0, 255);
            const Picture copied = img.copy(r);
            // The area read in place out of the whole picture's rows, whole and row by row.
            const PixelView area = img.view().area(r);
            const QByteArray expected = referenceRun(copied.view(), p);
            EXPECT_EQ(convertText(area, p).value_or("<none>"), expected) << r.x() << "," << r.y();
            EXPECT_EQ(rowByRow(area, p).value_or("<none>"), expected) << r.x() << "," << r.y();
        }
}

TEST(TextRun, AutomaticToneInTheSamePass) {
    // Black and white near the top end the scan early; a picture without them is scanned whole,
    // and a narrow range exercises the mapping of the lines that waited.
    const Picture early = [] {
        Picture img = noise(120, 90, 3);
        img.set(5, 2, 0, 0, 0);
        img.set(50, 3, 255, 255, 255);
        return img;
    }();
    const Picture narrow =
        zumbrel::test::greyPicture(60, 200, [](int x, int y) { return 90 + (x + y) % 41; });
    for (const Picture& img : {early, narrow, noise(33, 700, 9)})
        for (const int width : {1, 80, 999})
            for (const bool zen : {false, true}) {
                if (zen && width < 2) continue;
                RunParams p = params(width, zen, false, {true, true, false}, -1, -1);
                const ToneScan scan = scanToneLevels(img.view(), p.channels);
                // A choice the caller makes from the levels; any function of them will do here.
                const auto choose = [](int m0, int m1) {
                    return std::pair<int, int>(m0 / 2, m0 / 2 >= m1 ? m0 / 2 + 1 : m1);
                };
                int calls = 0;
                const auto counted = [&](int m0, int m1) {
                    ++calls;
                    EXPECT_EQ(m0, scan.m0);
                    EXPECT_EQ(m1, scan.m1);
                    return choose(m0, m1);
                };
                std::tie(p.lo, p.hi) = choose(scan.m0, scan.m1);
                EXPECT_EQ(rowByRow(img.view(), p, counted).value_or("<none>"),
                          convertText(img.view(), p).value_or("<x>"))
                    << img.W << "x" << img.H << " " << width;
                EXPECT_EQ(calls, 1);
            }
}

TEST(TextRun, TextSizeIsKnownBeforeTheRunAndBoundsIt) {
    const RunParams wide = params(999, false, false, {}, 0, 255);
    // One pixel wide: cells of 1/999 pixel, lines 2/999 of a row high.
    // (Exact lengths are checked against the rules' run above.)
    const qint64 lines = (textSize(1, 2000, wide) + 2) / 1001;
    EXPECT_EQ(lines * 1001 - 2, textSize(1, 2000, wide));
    EXPECT_NEAR(double(lines), 2000 * 999 / 2.0, 1.0);
    EXPECT_LT(textSize(1, 2000, wide), kTextSizeLimit);
    EXPECT_GT(textSize(1, 32767, wide), kTextSizeLimit);
    // Refused at once, without producing anything.
    EXPECT_FALSE(convertText(zumbrel::test::flatPicture(1, 32767, 0).view(), wide).has_value());
    EXPECT_EQ(textSize(0, 5, wide), 0);
}

namespace {

// Each cell's mean colour as the rules define it, pixel by pixel: the cell's pixels, or in a
// full-width cell the first and the second half of its columns.
CellColors referenceColors(const PixelView& b, const RunParams& p) {
    const int e = p.zenFlg ? p.textWidth / 2 : p.textWidth;
    const int u = p.zenFlg ? 2 : 1;
    const double d = double(b.W) / e, f = p.zenFlg ? d : 2 * d;
    CellColors colors{e * u, {}};
    for (double y = 0; float(y) < b.H; y += f) {
        for (int col = 0; col < e; ++col) {
            const double x0 = double(b.W) / e * col;
            std::vector<int> xs;
            for (int dx = 0; dx < d; ++dx)
                xs.push_back(int(std::floor(x0 + dx)));
            const size_t half = u == 1 ? xs.size() : (xs.size() + 1) / 2;
            const auto mean = [&](size_t from, size_t to) {
                qint64 sum[3] = {}, n = 0;
                for (int dy = 0; dy < f && float(y + dy) < b.H; ++dy)
                    for (size_t i = from; i < to; ++i) {
                        const unsigned char* px = b.pixel(xs[i], int(std::floor(y + dy)));
                        for (int c = 0; c < 3; ++c)
                            sum[c] += px[2 - c];
                        ++n;
                    }
                for (int c = 0; c < 3; ++c)
                    colors.rgb.append(char(std::lround(double(sum[c]) / double(n) + 1e-9)));
            };
            mean(0, half);
            if (u == 2) half < xs.size() ? mean(half, xs.size()) : mean(0, half);
        }
    }
    return colors;
}

} // namespace

TEST(TextRun, ColoursAreTheCellMeansAndLeaveTheTextAsItIs) {
    struct Size {
        int w, h;
    };
    // 300 x 700 at one column: lines of 600 rows, past what 16-bit sums hold.
    const Size sizes[] = {{1, 1},   {3, 7},    {10, 5},   {37, 23},
                          {64, 48}, {333, 41}, {999, 11}, {300, 700}};
    int seed = 11;
    for (const Size sz : sizes) {
        const Picture img = noise(sz.w, sz.h, quint32(seed++));
        for (const int width : {1, 3, 80, 333})
            for (const bool zen : {false, true}) {
                if (zen && width < 2) continue;
                // Red and blue only: the colours are the true RGB whatever the tone reads.
                const RunParams p = params(width, zen, false, {true, false, true}, 0, 255);
                SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " width " << width
                                                << (zen ? " zenkaku" : ""));
                const CellColors expected = referenceColors(img.view(), p);
                CellColors colors;
                EXPECT_EQ(convertText(img.view(), p, {}, &colors).value_or("<none>"),
                          convertText(img.view(), p).value_or("<x>"));
                EXPECT_EQ(colors.columns, expected.columns);
                EXPECT_EQ(colors.rgb, expected.rgb);
            }
    }
}

TEST(TextRun, ColoursOfLinesThatWaitForTheToneRange) {
    // The automatic range holds lines back: their colours go out with them, each before its line.
    const Picture img = noise(90, 300, 4);
    RunParams p = params(40, false, false, {}, 0, 255);
    const CellColors expected = referenceColors(img.view(), p);
    QByteArray colors, text;
    int order = 0;
    TextRun run(
        img.view().W, img.view().H, p, {},
        [&](QByteArrayView line) {
            EXPECT_EQ(order++ % 2, 1);
            text.append(line);
            return true;
        },
        [](int, int) { return std::pair(0, 255); });
    run.sendColors([&](const unsigned char* rgb, int columns) {
        EXPECT_EQ(order++ % 2, 0);
        EXPECT_EQ(columns, run.colorColumns());
        colors.append(reinterpret_cast<const char*>(rgb), 3 * columns);
        return true;
    });
    for (int y = 0; y < img.H; ++y)
        ASSERT_TRUE(run.addRow(img.view().row(y)));
    ASSERT_TRUE(run.finish());
    EXPECT_EQ(colors, expected.rgb);
    EXPECT_EQ(text, convertText(img.view(), p).value().replace("\r\n", ""));
}

TEST(CellColors, TrimmedAsTheMarginsAreCut) {
    CellColors c{3, {}};
    for (int i = 0; i < 4 * 3 * 3; ++i)
        c.rgb.append(char(i));
    const CellColors t = trimmedColors(c, 1, 3, 2);
    EXPECT_EQ(t.columns, 1);
    EXPECT_EQ(t.lines(), 2);
    EXPECT_EQ(t.at(0, 0), (Rgb{15, 16, 17})); // line 1, column 2
    EXPECT_EQ(t.at(1, 0), (Rgb{24, 25, 26}));
    EXPECT_TRUE(trimmedColors(c, 2, 2, 0).isEmpty());
}
