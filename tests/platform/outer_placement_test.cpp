#include "platform/outer_placement.h"

#include <gtest/gtest.h>

using zumbrel::platform::clampOnScreen;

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
