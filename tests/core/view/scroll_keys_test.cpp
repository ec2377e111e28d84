/*
 * Tests keyScroll, which maps a key to a scroll bar and a new value clamped to 0 and that bar's
 * maximum. Page keys move by the viewport height: from 300, PageUp gives 300 - 180 = 120. Arrow
 * keys move by 32: Down from 10 gives 42, Left from 40 gives 8. Unhandled keys such as Home return
 * false.
 */
#include "view/scroll_keys.h"

#include <gtest/gtest.h>
#include <qnamespace.h>

using namespace zumbrel::view;

TEST(ScrollKeys, KeysScrollWithinBounds) {
    struct Case {
        int key;
        int h, v;
        ScrollBarId bar;
        int want;
    };
    // Horizontal maximum 100, vertical maximum 500, viewport height 180.
    const Case cases[] = {
        {Qt::Key_PageDown, 0, 0, ScrollBarId::Vertical, 180},
        {Qt::Key_PageDown, 0, 400, ScrollBarId::Vertical, 500},
        {Qt::Key_PageUp, 0, 100, ScrollBarId::Vertical, 0},
        {Qt::Key_PageUp, 0, 300, ScrollBarId::Vertical, 120},
        {Qt::Key_Up, 0, 10, ScrollBarId::Vertical, 0},
        {Qt::Key_Down, 0, 10, ScrollBarId::Vertical, 42},
        {Qt::Key_Down, 0, 490, ScrollBarId::Vertical, 500},
        {Qt::Key_Left, 40, 0, ScrollBarId::Horizontal, 8},
        {Qt::Key_Right, 80, 0, ScrollBarId::Horizontal, 100},
    };
    for (const Case& c : cases) {
        KeyScroll k{};
        ASSERT_TRUE(keyScroll(c.key, c.h, 100, c.v, 500, 180, k)) << c.key;
        EXPECT_EQ(k.bar, c.bar);
        EXPECT_EQ(k.value, c.want) << c.key;
    }
    KeyScroll k{};
    EXPECT_FALSE(keyScroll(Qt::Key_Home, 0, 100, 0, 500, 180, k));
}
