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
using zumbrel::test::noise;
using zumbrel::test::Picture;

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
                EXPECT_EQ(TextConvert(block, p).value_or("<none>"), expected);
                EXPECT_EQ(rowByRow(block, p).value_or("<none>"), expected);
            }
    }
}

TEST(TextRun, RowsTakenAsTheDoubleSumFloorsThem) {
    // 64 x 48 at 80 columns: f = 1.6, and the eleventh line starts at y just below 16, where
    // y + 1 rounds up to 17: that line reads rows 15 and 17, and no line reads row 16.
    const Picture b =
        zumbrel::test::greyPicture(64, 48, [](int, int y) { return y == 16 ? 0 : 255; });
    const QByteArray text = TextConvert(b.view(), params(80, false, false, {}, 0, 255)).value();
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
            EXPECT_EQ(TextConvert(area, p).value_or("<none>"), expected) << r.x() << "," << r.y();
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
                          TextConvert(img.view(), p).value_or("<x>"))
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
    EXPECT_FALSE(TextConvert(zumbrel::test::flatPicture(1, 32767, 0).view(), wide).has_value());
    EXPECT_EQ(textSize(0, 5, wide), 0);
}
