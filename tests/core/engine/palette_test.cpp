/*
 * Checks the default half-width and full-width palettes and the helpers that split a full-width
 * palette into two-byte units. It also covers the helpers that find the characters that break this
 * pairing.
 */
#include "engine/code_page.h"
#include "engine/palette.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::engine::toCodePage;

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

TEST(Palette, DefaultsAndUnits) {
    const QString text = QString::fromUtf16(kDefaultTextTable);
    const QString zen = QString::fromUtf16(kDefaultZenTable);
    EXPECT_EQ(toCodePage(text), QByteArray("#@%&X27/1:. "));
    EXPECT_EQ(characters(text).size(), 12);
    EXPECT_EQ(toCodePage(zen).size(), 18);
    // The default full-width table takes 18 bytes in the code page, so it gives 9 two-byte units.
    EXPECT_EQ(zenUnits(zen).size(), 9);
    // A half-width character left without a partner before a full-width one, or at the end, is
    // doubled into a unit of its own.
    EXPECT_EQ(zenUnits(u8("ab国c")), QStringList({u8("ab"), u8("国"), u8("cc")}));
    EXPECT_EQ(zenUnits(u8("a国")), QStringList({u8("aa"), u8("国")}));
}

TEST(Palette, ZenkakuCheckAndCheckHelpers) {
    EXPECT_TRUE(isFullWidth(u""));
    EXPECT_FALSE(isFullWidth(u"#"));
    EXPECT_TRUE(isFullWidth(u"圏"));
    EXPECT_FALSE(isFullWidth(u"ｱ")); // half-width katakana is one byte
    // The lone half-width character that cannot pair is returned, or an empty string when every
    // one pairs.
    EXPECT_EQ(unpairedHalfWidth(u"ab国c"), u8("c"));
    EXPECT_EQ(unpairedHalfWidth(u"a国bc"), u8("a"));
    EXPECT_EQ(unpairedHalfWidth(u"ab国cd"), QString());
    EXPECT_EQ(firstFullWidth(u"ab国c○"), u8("国"));
    EXPECT_EQ(firstFullWidth(u"abc"), QString());
}
