// The scroll rules both windows share: fitting a bar to a surface, drag scrolling.
#pragma once

namespace zumbrel::view {

// One bar fitted to a surface extent seen through a viewport extent (pixels).
struct ScrollFit {
    int maximum = 0;
    int value = 0;
    bool enabled = false;
    bool operator==(const ScrollFit&) const = default;
};

// The position is lowered to the new maximum, never raised; a surface that fits resets and
// disables the bar. The maximum reaches as far as the largest surface (16777215 pixels).
ScrollFit scrollFit(int surfaceExtent, int viewportExtent, int value);

// How far to scroll towards a pointer at pos (pixels from the viewport's start) in a viewport of
// the given extent: a fifth of the overshoot, rounded away from zero; 0 inside.
int dragStep(double pos, int extent);

// A position kept within 0 and the maximum.
int clampScroll(int value, int maximum);

} // namespace zumbrel::view
