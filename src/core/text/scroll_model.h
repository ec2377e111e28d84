// The text view's scrolling keys.
#pragma once

namespace zumbrel::text {

// The six scrolling keys (Qt key codes). Returns false for any other key.
enum class ScrollBarId { Horizontal, Vertical };
struct KeyScroll {
    ScrollBarId bar;
    int value;
};
bool keyScroll(int key, int hValue, int hMax, int vValue, int vMax, int viewportHeight,
               KeyScroll& out);

} // namespace zumbrel::text
