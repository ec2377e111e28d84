// Scroll arithmetic of the text view: fitting the bars, the scrolling keys, drag scrolling.
#pragma once

namespace zumbrel::textview {

// One scroll bar: position, maximum (the minimum is 0) and whether it is enabled.
struct ScrollAxis {
    int value = 0;
    int maximum = 0;
    bool enabled = false;
};

// Fits a bar to a surface extent seen through a viewport extent: the position is lowered to the
// new maximum, never raised; a surface that fits resets and disables the bar.
ScrollAxis fitScrollAxis(int surfaceExtent, int viewportExtent, int currentValue);

// The six scrolling keys (Qt key codes). Returns false for any other key.
enum class ScrollBarId { Horizontal, Vertical };
struct KeyScroll {
    ScrollBarId bar;
    int value;
};
bool keyScroll(int key, int hValue, int hMax, int vValue, int vMax, int viewportHeight,
               KeyScroll& out);

// Step for a pointer at pos within a viewport of the given extent: a fifth of the overshoot,
// rounded away from zero; 0 inside.
int dragStep(int pos, int extent);

// The bar's position after adding step, kept within 0 and maximum.
int clampScroll(int value, int maximum);

} // namespace zumbrel::textview
