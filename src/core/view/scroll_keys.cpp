/*
 * Maps the six scrolling keys to a new value for one scroll bar through a small rule table,
 * clamping the result with the shared clampScroll. Keys not in the table leave out untouched and
 * return false.
 */
#include "view/scroll_keys.h"

#include "view/scroll_rules.h"

#include <algorithm>
#include <qnamespace.h>

namespace zumbrel::view {
namespace {
constexpr int kLargeStep = 32;
} // namespace

bool keyScroll(int key, int hValue, int hMax, int vValue, int vMax, int viewportHeight,
               KeyScroll& out) {
    struct Rule {
        int key;
        ScrollBarId bar;
        int sign;
        bool page; // by the viewport's height, else by the large step
    };
    static constexpr Rule kRules[] = {
        {Qt::Key_PageUp, ScrollBarId::Vertical, -1, true},
        {Qt::Key_PageDown, ScrollBarId::Vertical, 1, true},
        {Qt::Key_Up, ScrollBarId::Vertical, -1, false},
        {Qt::Key_Down, ScrollBarId::Vertical, 1, false},
        {Qt::Key_Left, ScrollBarId::Horizontal, -1, false},
        {Qt::Key_Right, ScrollBarId::Horizontal, 1, false},
    };
    for (const Rule& r : kRules) {
        if (r.key != key) continue;
        const bool vertical = r.bar == ScrollBarId::Vertical;
        // Page keys move by the viewport height and arrows by 32 pixels. For example, Down at
        // vValue 100 with vMax 120 gives 132, which is clamped to 120.
        const int step = r.page ? viewportHeight : kLargeStep;
        out = {r.bar, view::clampScroll((vertical ? vValue : hValue) + r.sign * step,
                                        vertical ? vMax : hMax)};
        return true;
    }
    return false;
}

} // namespace zumbrel::view
