#include "platform/outer_placement.h"
#include "platform/twips.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace zumbrel::platform;

TEST(OuterPlacement, ClampOnScreenKeepsTheWholeWindowInReach) {
    const QRect available(0, 30, 1280, 994); // a panel along the top
    struct Case {
        QRect stored, shown;
    };
    const Case cases[] = {
        {{100, 80, 600, 500}, {100, 80, 600, 500}},     // on screen: untouched
        {{2000, 900, 600, 500}, {680, 524, 600, 500}},  // beyond the right and bottom edges
        {{-5000, -40, 600, 500}, {0, 30, 600, 500}},    // left of the screen, under the panel
        {{-10, 10, 3000, 2000}, {0, 30, 1280, 994}},    // larger than the screen: shrunk
        {{1270, 1020, 425, 313}, {855, 711, 425, 313}}, // only a corner was visible
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampOnScreen(c.stored, available), c.shown)
            << c.stored.x() << "," << c.stored.y();
}

// Both windows store their state the same way: full screen reopens maximised.
TEST(OuterPlacement, StoredStateCountsFullScreenAsMaximised) {
    struct Case {
        Qt::WindowStates state;
        qint16 stored;
    };
    const Case cases[] = {{Qt::WindowNoState, 0},
                          {Qt::WindowMinimized, 1},
                          {Qt::WindowMaximized, 2},
                          {Qt::WindowFullScreen, 2}};
    for (const Case& c : cases) {
        QWidget window;
        window.setWindowState(c.state);
        EXPECT_EQ(OuterPlacement::storedState(&window), c.stored) << int(c.state);
    }
}

// A stored field is rounded halves to even; a value beyond 16 bits leaves the field alone.
TEST(Twips, StoreRoundsToEvenAndSkipsWhatDoesNotFit) {
    struct Case {
        double twips;
        qint16 stored;
    };
    const Case cases[] = {{1500.5, 1500}, {1501.5, 1502},     {-7.5, -8},    {32767.4, 32767},
                          {32767.5, 111}, {-32768.5, -32768}, {-40000, 111}, {1e9, 111}};
    for (const Case& c : cases) {
        qint16 field = 111;
        storeTwips(field, c.twips);
        EXPECT_EQ(field, c.stored) << c.twips;
    }
}

// Pixels stored as whole twips come back as the same pixels at any screen resolution.
TEST(Twips, WholePixelsSurviveTheRoundTrip) {
    for (const int p : {0, 1, 17, 425, -3, 1279}) {
        EXPECT_EQ(twipsToPixelsX(pixelsToWholeTwipsX(p)), p);
        EXPECT_EQ(twipsToPixelsY(pixelsToWholeTwipsY(p)), p);
    }
}
