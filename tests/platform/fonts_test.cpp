/*
 * Checks that fonts drawing in fixed cells are told from proportional ones, and that a
 * proportional family finds its nearest cell font.
 */
#include "platform/fonts.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace zumbrel;

TEST(Fonts, CellFontsAreToldFromProportionalOnes) {
    // Without this family installed, these expectations cannot hold.
    if (!QFontDatabase::families().contains("IPAPGothic"))
        GTEST_SKIP() << "needs fonts-ipafont-gothic";
    EXPECT_TRUE(platform::drawsInCells("IPAGothic"));
    EXPECT_TRUE(platform::drawsInCells(QString::fromUtf8("ＭＳ ゴシック")));
    EXPECT_FALSE(platform::drawsInCells("IPAPGothic"));
    EXPECT_FALSE(platform::drawsInCells("IPAPMincho"));
    EXPECT_EQ(platform::nearestCellFont("IPAPGothic"), "IPAGothic");
}
