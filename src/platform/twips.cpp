/*
 * Converts between twips and pixels on the primary screen by handing each value to the view
 * layer's converters together with the screen's logical resolution. The X functions use the
 * horizontal resolution and the Y functions the vertical one.
 */
#include "platform/twips.h"

#include "view/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace zumbrel::platform {
namespace {

// The primary screen's logical resolution; 0 (taken as 96 dpi) without a screen.
double dpi(bool horizontal) {
    // The screen is looked up again on every conversion, so the next call sees a change of primary
    // screen or of its resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    return horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
}

} // namespace

int twipsToPixelsX(double twips) {
    return view::twipsToPixels(twips, dpi(true));
}
int twipsToPixelsY(double twips) {
    return view::twipsToPixels(twips, dpi(false));
}

// Each of the four values is converted and rounded on its own, so the width is not the difference
// of rounded edges.
QRect twipsToPixels(double left, double top, double width, double height) {
    return {twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
            twipsToPixelsY(height)};
}

QRect twipsToPixels(const QRect& twips) {
    return twipsToPixels(twips.left(), twips.top(), twips.width(), twips.height());
}

double pixelsToTwipsX(double pixels) {
    return view::pixelsToTwips(pixels, dpi(true));
}
double pixelsToTwipsY(double pixels) {
    return view::pixelsToTwips(pixels, dpi(false));
}

int pixelsToWholeTwipsX(int pixels) {
    return view::pixelsToWholeTwips(pixels, dpi(true));
}
int pixelsToWholeTwipsY(int pixels) {
    return view::pixelsToWholeTwips(pixels, dpi(false));
}

} // namespace zumbrel::platform
