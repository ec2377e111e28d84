#include "platform/outer_placement.h"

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
