/*
 * Tests the rounding helper divideAwayFromZero and AreaModel, which keeps the selected area of a
 * picture. Pressing, dragging and releasing on the picture set the corners and AreaFlg, which is
 * false when the area is empty. Pressing a bar and dragging it moves one edge. areaBars turns the
 * area into outline rectangles clipped to the picture. The tests write the public Area fields
 * directly to start from a known area.
 */
#include "command/area_model.h"
#include "engine/rounding.h"

#include <gtest/gtest.h>

using namespace zumbrel::command;
using zumbrel::engine::divideAwayFromZero;

TEST(DivUp, RoundsAwayFromZero) {
    struct Case {
        int a, b, q;
    };
    // Each quotient is the exact quotient pushed away from zero to the next whole number: 7/5 =
    // 1.4 gives 2, -7/5 gives -2, 12/5 = 2.4 gives 3, and 32767/5 = 6553.4 gives 6554. The last
    // two rows use the 16-bit extremes.
    for (const Case& c : {Case{7, 5, 2},
                          {5, 5, 1},
                          {1, 5, 1},
                          {-1, 5, -1},
                          {-5, 5, -1},
                          {-7, 5, -2},
                          {0, 5, 0},
                          {7, -5, -2},
                          {-7, -5, 2},
                          {12, 5, 3},
                          {32767, 5, 6554},
                          {-32768, 5, -6554}})
        EXPECT_EQ(divideAwayFromZero(c.a, c.b), c.q) << c.a << " / " << c.b;
}

TEST(AreaModel, DragInEitherDirectionEndsWithOrderedCorners) {
    struct Case {
        double x1, y1, x2, y2;
    };
    // The four cases start from each corner of the same rectangle, and every one must end with X1
    // < X2 and Y1 < Y2.
    for (const Case& c :
         {Case{10, 20, 40, 60}, {40, 60, 10, 20}, {40, 20, 10, 60}, {10, 60, 40, 20}}) {
        AreaModel a;
        a.pressPicture(c.x1, c.y1);
        a.dragPicture((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
        a.releasePicture(c.x2, c.y2);
        EXPECT_TRUE(a.AreaFlg);
        EXPECT_FALSE(a.AreaDragFlg);
        EXPECT_EQ(a.AreaX1, 10);
        EXPECT_EQ(a.AreaY1, 20);
        EXPECT_EQ(a.AreaX2, 40);
        EXPECT_EQ(a.AreaY2, 60);
    }
}

TEST(AreaModel, SecondCornerOnFirstRowOrColumnClearsTheArea) {
    AreaModel a;
    a.pressPicture(10, 10);
    a.dragPicture(30, 30);
    EXPECT_TRUE(a.AreaFlg);
    // A second corner on the first corner's row or column gives zero width or height, so AreaFlg
    // goes false, and it comes back when the drag leaves that line.
    a.dragPicture(30, 10); // on the first row
    EXPECT_FALSE(a.AreaFlg);
    a.dragPicture(30, 30);
    EXPECT_TRUE(a.AreaFlg);
    a.releasePicture(10, 40); // released on the first column
    EXPECT_FALSE(a.AreaFlg);

    // A click without moving clears an existing area and leaves none.
    a.pressPicture(5, 5);
    a.releasePicture(20, 20);
    ASSERT_TRUE(a.AreaFlg);
    a.pressPicture(50, 50);
    a.releasePicture(50, 50);
    EXPECT_FALSE(a.AreaFlg);
}

TEST(AreaModel, EdgeBarStopsOnePixelShortOfTheOppositeEdge) {
    // Area (10, 20)-(40, 60); each bar grabbed at (1, 1) and dragged 500 pixels past its partner.
    struct Case {
        int bar;
        double dx, dy;
        int x1, y1, x2, y2;
    };
    // A dragged bar stops one pixel from its partner. For example, the top bar pulled 500 down
    // stops at Y1 = 59, which is Y2 - 1.
    for (const Case& c : {Case{TopBar, 0, 500, 10, 59, 40, 60},
                          {BottomBar, 0, -500, 10, 20, 40, 21},
                          {LeftBar, 500, 0, 39, 20, 40, 60},
                          {RightBar, -500, 0, 10, 20, 11, 60}}) {
        AreaModel a;
        a.AreaX1 = 10, a.AreaY1 = 20, a.AreaX2 = 40, a.AreaY2 = 60, a.AreaFlg = true;
        a.pressBar(1, 1);
        a.dragBar(c.bar, 1 + c.dx, 1 + c.dy);
        EXPECT_EQ(a.AreaX1, c.x1) << c.bar;
        EXPECT_EQ(a.AreaY1, c.y1) << c.bar;
        EXPECT_EQ(a.AreaX2, c.x2) << c.bar;
        EXPECT_EQ(a.AreaY2, c.y2) << c.bar;
    }
}

TEST(AreaModel, EdgeHeldBeyondTheBorderRunsOnButStaysIn16Bits) {
    AreaModel a;
    a.AreaX1 = 10, a.AreaY1 = 20, a.AreaX2 = 40, a.AreaY2 = 60, a.AreaFlg = true;
    a.pressBar(1, 1);
    // Each call moves the edge by 100 again from the same position. With 2000 calls the edge would
    // pass 200000, so it must stop at the 16-bit limits of 32767 and -32768.
    for (int i = 0; i < 2000; ++i)
        a.dragBar(RightBar, 1 + 100, 1);
    EXPECT_EQ(a.AreaX2, 32767);
    for (int i = 0; i < 2000; ++i)
        a.dragBar(LeftBar, 1 - 100, 1);
    EXPECT_EQ(a.AreaX1, -32768);
}

TEST(AreaModel, OutlineIsClippedToThePicture) {
    AreaModel a;
    a.AreaX1 = -10, a.AreaY1 = 5, a.AreaX2 = 20, a.AreaY2 = 130, a.AreaFlg = true;
    const auto bars = a.areaBars(100, 100);
    ASSERT_TRUE(bars);
    // Bars are 3 pixels thick and clipped to the 100 by 100 picture. X1 of -10 clips to 0, and Y2
    // of 130 clips to 100, so the bottom bar starts at 97 and the side bars are 95 tall (100 - 5).
    EXPECT_EQ((*bars)[TopBar], QRect(0, 5, 20, 3));
    EXPECT_EQ((*bars)[BottomBar], QRect(0, 97, 20, 3));
    EXPECT_EQ((*bars)[LeftBar], QRect(0, 5, 3, 95));
    EXPECT_EQ((*bars)[RightBar], QRect(17, 5, 3, 95));

    // One pixel wide: the bars overlap and the right bar starts left of the area.
    a.AreaX1 = 50, a.AreaX2 = 51, a.AreaY1 = 10, a.AreaY2 = 20;
    // The right bar starts at X2 - 3 = 48, which is left of X1 = 50.
    EXPECT_EQ((*a.areaBars(100, 100))[RightBar], QRect(48, 10, 3, 10));

    // Wholly outside: no new places, the bars stay where they were.
    a.AreaX1 = -30, a.AreaX2 = -5;
    // An area wholly outside the picture gives an empty result instead of bars.
    EXPECT_FALSE(a.areaBars(100, 100));
    a.AreaX1 = 120, a.AreaX2 = 130;
    EXPECT_FALSE(a.areaBars(100, 100));
}
