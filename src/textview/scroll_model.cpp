#include "textview/scroll_model.h"

#include "engine/rounding.h"

#include <algorithm>
#include <qnamespace.h>

namespace zumbrel::textview {
namespace {
constexpr int kLargeStep = 32;
// As far as the surface reaches: a text of any length can be scrolled to its end (the largest
// widget is 16777215 pixels on a side).
constexpr int kMaxPosition = 16777215;
} // namespace

int clampScroll(int value, int maximum) {
    return std::clamp(value, 0, std::max(0, maximum));
}

ScrollAxis fitScrollAxis(int surfaceExtent, int viewportExtent, int currentValue) {
    if (surfaceExtent <= viewportExtent) return {0, 0, false};
    const int a = std::min(surfaceExtent - viewportExtent, kMaxPosition);
    return {std::min(currentValue, a), a, true};
}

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
        const int step = r.page ? viewportHeight : kLargeStep;
        out = {r.bar,
               clampScroll((vertical ? vValue : hValue) + r.sign * step, vertical ? vMax : hMax)};
        return true;
    }
    return false;
}

int dragStep(int pos, int extent) {
    if (pos < 0) return engine::DivUp(pos, 5);
    if (pos > extent) return engine::DivUp(pos - extent, 5);
    return 0;
}

} // namespace zumbrel::textview
