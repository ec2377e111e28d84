// The text view's scrolling keys.
#pragma once

namespace zumbrel::view {

enum class ScrollBarId { Horizontal, Vertical };
// The bar a key moves and the value it moves it to.
struct KeyScroll {
    ScrollBarId bar;
    int value;
};
// The six scrolling keys (Qt key codes) move one bar within its range. Returns false for any
// other key.
bool keyScroll(int key, int hValue, int hMax, int vValue, int vMax, int viewportHeight,
               KeyScroll& out);

} // namespace zumbrel::view
