#include "platform/scrolled_surface.h"

#include <QScrollBar>

namespace zumbrel::platform {

using view::clampScroll;
using view::dragStep;
using view::ScrollFit;
using view::scrollFit;

void fitBar(QScrollBar* bar, int surfaceExtent, int viewportExtent) {
    const ScrollFit f = scrollFit(surfaceExtent, viewportExtent, bar->value());
    // Lowered only, so the old maximum never cuts the new value short.
    if (f.value != bar->value()) bar->setValue(f.value);
    bar->setMaximum(f.maximum);
    bar->setEnabled(f.enabled);
}

bool dragBar(QScrollBar* bar, double pos, int extent) {
    const int step = dragStep(pos, extent);
    if (step == 0) return false;
    bar->setValue(clampScroll(bar->value() + step, bar->maximum()));
    return true;
}

} // namespace zumbrel::platform
