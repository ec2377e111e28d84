#include "command/convert_session.h"
#include "engine/code_page.h"
#include "engine/palette.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::command::sortPaletteByTone;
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
    EXPECT_TRUE(isFullWidth(u""));
    EXPECT_FALSE(isFullWidth(u"#"));
    EXPECT_TRUE(isFullWidth(u"圏"));
    EXPECT_FALSE(isFullWidth(u"ｱ")); // half-width katakana is one byte
    EXPECT_EQ(unpairedHalfWidth(u"ab国c"), u8("c"));
    EXPECT_EQ(unpairedHalfWidth(u"a国bc"), u8("a"));
    EXPECT_EQ(unpairedHalfWidth(u"ab国cd"), QString());
    EXPECT_EQ(firstFullWidth(u"ab国c○"), u8("国"));
    EXPECT_EQ(firstFullWidth(u"abc"), QString());
}

TEST(Palette, SortOrdersByCountThenByTextDescending) {
    // A and B equally dark: B first. Identical units stay together.
    const auto r = sortPaletteByTone(QStringLiteral("AB.#A"), false,
                                     table({{"A", 5}, {"B", 5}, {"#", 9}, {".", 1}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, QStringLiteral("#BAA."));
    EXPECT_EQ(*sortPaletteByTone(QStringLiteral("ba"), false, table({})), QStringLiteral("ba"));
    EXPECT_EQ(*sortPaletteByTone(QStringLiteral("   "), false, table({})), QStringLiteral("   "));
    EXPECT_EQ(*sortPaletteByTone(QStringLiteral("x"), false, table({})), QStringLiteral("x"));
}

TEST(Palette, SortRefusesFullWidthInHalfWidthPalette) {
    const auto r = sortPaletteByTone(u8("#国x"), false, table({}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message().text, u8("全角文字\"国\"が含まれています。"));
    EXPECT_EQ(r.message().kind, zumbrel::MessageKind::Warning);
}

TEST(Palette, FullWidthSortPairsAndDoubles) {
    const auto r = sortPaletteByTone(u8("ab国c"), true, table({{u8("ab"), 3}, {u8("国"), 50}}));
    EXPECT_EQ(*r, u8("国abcc")); // one character longer than the input
}
