#include "mainwindow/main_layout.h"

#include <gtest/gtest.h>

using namespace zumbrel::mainwindow;

TEST(MainLayout, DesignSizeGluesTheTrayToTheBottom) {
    MainLayout l;
    mainResize(l, kDesignInnerWidth, kDesignInnerHeight);
    EXPECT_EQ(l.bord, QRect(0, 0, 6120, 3105));
    EXPECT_EQ(l.hsc, QRect(0, 3105, 6120, 255));
    EXPECT_EQ(l.vsc, QRect(6120, 0, 255, 3105));
    EXPECT_EQ(l.tray, QRect(0, 3360, 6375, 1335));
}

TEST(MainLayout, NeverNarrowerThanTheTrayNorChangedWhenTooLow) {
    MainLayout l;
    mainResize(l, 9000, 6000);
    EXPECT_EQ(l.bord.width(), 8745);
    // Narrower than the tray: the viewport keeps the width it had.
    mainResize(l, 3000, 6000);
    EXPECT_EQ(l.bord.width(), 8745);
    EXPECT_EQ(l.vsc.left(), 8745);
    // From the design layout a narrow window widens the viewport to tray minus bar.
    MainLayout d;
    mainResize(d, 3000, 4695);
    EXPECT_EQ(d.bord.width(), 6120);
    // Inner height no more than tray plus bar: the vertical layout stays.
    const MainLayout before = l;
    mainResize(l, 9000, 1590);
    EXPECT_EQ(l, before);
    mainResize(l, 9000, 1591);
    EXPECT_EQ(l.bord.height(), 1);
    EXPECT_EQ(l.tray.top(), 256);
}
