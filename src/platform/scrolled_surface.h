// A surface larger than its viewport, moved by two scroll bars that follow the shared rules.
#pragma once

#include "view/scroll_rules.h"

class QScrollBar;

namespace zumbrel::platform {

// Applies scrollFit to the bar.
void fitBar(QScrollBar* bar, int surfaceExtent, int viewportExtent);
// Steps the bar by dragStep; true when the pointer lay outside the viewport.
bool dragBar(QScrollBar* bar, double pos, int extent);

} // namespace zumbrel::platform
