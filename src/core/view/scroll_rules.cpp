#include "view/scroll_rules.h"

#include "engine/rounding.h"

#include <algorithm>

namespace zumbrel::view {
namespace {
// As far as a surface reaches (the largest widget is 16777215 pixels on a side): a long text
// scrolls to its end.
constexpr int kMaxPosition = 16777215;
} // namespace

ScrollFit scrollFit(int surfaceExtent, int viewportExtent, int value) {
    if (surfaceExtent <= viewportExtent) return {0, 0, false};
    const int m = std::min(surfaceExtent - viewportExtent, kMaxPosition);
    return {m, std::min(value, m), true};
}

int dragStep(double pos, int extent) {
    if (pos < 0)
        return engine::divideAwayFromZero(int(engine::roundHalfEven(std::max(pos, -1e9))), 5);
    if (pos > extent)
        return engine::divideAwayFromZero(int(engine::roundHalfEven(std::min(pos - extent, 1e9))),
                                          5);
    return 0;
}

int clampScroll(int value, int maximum) {
    return std::clamp(value, 0, std::max(0, maximum));
}

} // namespace zumbrel::view
