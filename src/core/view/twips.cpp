/*
 * Converts between twips and pixels through one factor, twipsPerPixel, so every conversion shares
 * its fallback to 96 dpi.
 */
#include "view/twips.h"

#include <cmath>

namespace zumbrel::view {

double twipsPerPixel(double dpi) {
    return kTwipsPerInch / (dpi > 0 ? dpi : 96.0);
}

int twipsToPixels(double twips, double dpi) {
    // lround rounds halves away from zero: 22.5 twips at 96 dpi is 1.5 pixels, which gives 2.
    return int(std::lround(twips / twipsPerPixel(dpi)));
}

double pixelsToTwips(double pixels, double dpi) {
    return pixels * twipsPerPixel(dpi);
}

int pixelsToWholeTwips(int pixels, double dpi) {
    return int(std::lround(pixelsToTwips(pixels, dpi)));
}

void storeTwips(qint16& field, double twips) {
    const double v = std::nearbyint(twips); // halves to even
    // For example, 40000 twips leaves the field's old value in place instead of wrapping.
    if (v >= -32768 && v <= 32767) field = qint16(v);
}

} // namespace zumbrel::view
