#include "block_fixtures.h"
#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/pixel_level.h"
#include "engine/text_convert.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::engine::fromCodePage;
using zumbrel::test::flatPicture;
using zumbrel::test::greyPicture;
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
    const auto out = TextConvert(picture.view(), p);
    EXPECT_TRUE(out.has_value());
    return out.value_or(QByteArray("<stopped>"));
}

} // namespace

TEST(PixelLevel, ChosenChannelsAveragedDownwards) {
    Picture img(1, 1);
    img.set(0, 0, 255, 100, 0);
    const PixelView b = img.view();
    EXPECT_EQ(pixelLevel(b, 0, 0, {false, true, false}), 100);  // green only
    EXPECT_EQ(pixelLevel(b, 0, 0, {true, false, true}), 127);   // (255 + 0) / 2, floored
    EXPECT_EQ(pixelLevel(b, 0, 0, {true, true, true}), 118);    // 355 / 3
    EXPECT_EQ(pixelLevel(b, 0, 0, {false, false, false}), 118); // none counts as all
}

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
    ASSERT_TRUE(TextConvert(b, halfWidth(20), hooks).has_value());
    EXPECT_EQ(cells, 20 * 250);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 99);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end()); // only on change
    EXPECT_EQ(shown.size(), 100u);

    cells = 0;
    hooks.shouldStop = [&] { return ++cells == 3; };
    EXPECT_FALSE(TextConvert(b, halfWidth(20), hooks).has_value());
    EXPECT_EQ(cells, 3); // ends at the check, before the third cell
}
