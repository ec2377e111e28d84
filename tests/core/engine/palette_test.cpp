#include "engine/code_page.h"
#include "engine/palette.h"
#include "platform/text_drawing.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::engine::toCodePage;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// A meter from a table, so the ordering rule is tested apart from fonts.
DarknessMeter table(QHash<QString, qint64> counts) {
    return [counts](const QString& unit) { return counts.value(unit, 0); };
}

} // namespace

TEST(Palette, DefaultsAndUnits) {
    const QString text = QString::fromUtf16(kDefaultTextTable);
    const QString zen = QString::fromUtf16(kDefaultZenTable);
    EXPECT_EQ(toCodePage(text), QByteArray("#@%&X27/1:. "));
    EXPECT_EQ(characters(text).size(), 12);
    EXPECT_EQ(toCodePage(zen).size(), 18);
    EXPECT_EQ(zenUnits(zen).size(), 9);
    EXPECT_EQ(zenUnits(u8("ab国c")), QStringList({u8("ab"), u8("国"), u8("cc")}));
    EXPECT_EQ(zenUnits(u8("a国")), QStringList({u8("aa"), u8("国")}));
}

TEST(Palette, ZenkakuCheckAndCheckHelpers) {
    EXPECT_TRUE(ZenkakuCheck(u""));
    EXPECT_FALSE(ZenkakuCheck(u"#"));
    EXPECT_TRUE(ZenkakuCheck(u"圏"));
    EXPECT_FALSE(ZenkakuCheck(u"ｱ")); // half-width katakana is one byte
    EXPECT_EQ(unpairedHalfWidth(u"ab国c"), u8("c"));
    EXPECT_EQ(unpairedHalfWidth(u"a国bc"), u8("a"));
    EXPECT_EQ(unpairedHalfWidth(u"ab国cd"), QString());
    EXPECT_EQ(firstFullWidth(u"ab国c○"), u8("国"));
    EXPECT_EQ(firstFullWidth(u"abc"), QString());
}

TEST(Palette, SortOrdersByCountThenByTextDescending) {
    // A and B equally dark: B first. Identical units stay together.
    const auto r = TextToneSort(QStringLiteral("AB.#A"), false,
                                table({{"A", 5}, {"B", 5}, {"#", 9}, {".", 1}}));
    EXPECT_EQ(r.palette, QStringLiteral("#BAA."));
    EXPECT_TRUE(r.warning.isEmpty());
    EXPECT_EQ(TextToneSort(QStringLiteral("ba"), false, table({})).palette, QStringLiteral("ba"));
    EXPECT_EQ(TextToneSort(QStringLiteral("   "), false, table({})).palette, QStringLiteral("   "));
    EXPECT_EQ(TextToneSort(QStringLiteral("x"), false, table({})).palette, QStringLiteral("x"));
}

TEST(Palette, SortRefusesFullWidthInHalfWidthPalette) {
    const auto r = TextToneSort(u8("#国x"), false, table({}));
    EXPECT_EQ(r.palette, u8("#国x"));
    EXPECT_EQ(r.warning, u8("全角文字\"国\"が含まれています。"));
}

TEST(Palette, FullWidthSortPairsAndDoubles) {
    const auto r = TextToneSort(u8("ab国c"), true, table({{u8("ab"), 3}, {u8("国"), 50}}));
    EXPECT_EQ(r.palette, u8("国abcc")); // one character longer than the input
}

TEST(Palette, SortWithRealFontMeasuresBlackPixels) {
    const QFont font = zumbrel::platform::viewFont(u8("ＭＳ ゴシック"), 9);
    const DarknessMeter meter = [&](const QString& u) {
        return zumbrel::platform::darknessOf(font, u);
    };
    EXPECT_EQ(meter(QStringLiteral(" ")), 0);
    EXPECT_GT(meter(QStringLiteral("#")), meter(QStringLiteral(".")));
    EXPECT_GT(meter(u8("圏")), meter(u8("．")));
    const QString sorted = TextToneSort(QStringLiteral(" .:#"), false, meter).palette;
    EXPECT_EQ(sorted.front(), u'#');
    EXPECT_EQ(sorted.back(), u' ');
}
