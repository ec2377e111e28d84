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
        {{100, 80, 1, 1}, {100, 80, 200, 150}},         // a size of next to nothing: grown
        {{100, 80, 600, -300}, {100, 80, 600, 150}},    // a height below zero
        {{1200, 1000, 0, 0}, {1080, 874, 200, 150}},    // grown, then kept on the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampOnScreen(c.stored, available), c.shown)
            << c.stored.x() << "," << c.stored.y();
    // An area smaller than the least size: the whole area.
    EXPECT_EQ(clampOnScreen({5, 5, 1, 1}, {0, 0, 120, 90}), QRect(0, 0, 120, 90));
}

TEST(OuterPlacement, BesideNeighbourTakesTheRightElseTheBottomSide) {
    const QRect available(0, 30, 1280, 994); // a panel along the top
    const QSize size(426, 323);
    struct Case {
        const char* what;
        QRect neighbour;
        std::optional<QRect> placed;
    };
    const Case cases[] = {
        {"room on the right", {100, 80, 436, 340}, QRect(536, 80, 426, 323)},
        {"centred: right too narrow by 4", {422, 342, 436, 340}, QRect(422, 682, 426, 323)},
        {"right, raised to the bottom edge", {0, 800, 436, 224}, QRect(436, 701, 426, 323)},
        {"below, moved in from the right edge", {900, 30, 380, 500}, QRect(854, 530, 426, 323)},
        {"partly off the screen", {-50, 100, 436, 340}, QRect(386, 100, 426, 323)},
        {"maximised: no room", {0, 30, 1280, 994}, std::nullopt},
        {"no room right nor below", {500, 400, 700, 400}, std::nullopt},
        {"on another screen", {1400, 100, 436, 340}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(besideNeighbour(c.neighbour, size, available), c.placed) << c.what;
}

// Without room beside it, the window goes where it hides the least of the marked area, then of
// the picture, then of the neighbour.
TEST(OuterPlacement, LeastCoveringSparesTheAreaThenThePictureThenTheNeighbour) {
    const QRect available(0, 0, 800, 600);
    const QSize size(400, 300);
    const QRect neighbour(100, 50, 600, 500); // no room beside it
    struct Case {
        const char* what;
        QList<QRect> keepClear;
        QRect placed;
    };
    const Case cases[] = {
        // The picture fills the neighbour's top half: the bottom corners cover only the frame.
        {"picture on top", {QRect(110, 80, 580, 250)}, QRect(0, 300, 400, 300)},
        // The area low on the left: the right side, even over more of the picture.
        {"area on the left",
         {QRect(120, 300, 100, 100), QRect(110, 80, 580, 400)},
         QRect(400, 300, 400, 300)},
        // Nothing to spare but the neighbour: the least of it, at a corner.
        {"neighbour only", {}, QRect(0, 0, 400, 300)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leastCovering(neighbour, size, available, c.keepClear), c.placed) << c.what;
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
