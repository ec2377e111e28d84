#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace zumbrel::platform {
namespace {
constexpr double kTwipsPerInch = 1440.0;

double dpi(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double d =
        screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY())
               : 96.0;
    return d > 0 ? d : 96.0;
}
double twipsPerPixelX() {
    return kTwipsPerInch / dpi(true);
}
double twipsPerPixelY() {
    return kTwipsPerInch / dpi(false);
}
} // namespace

int twipsToPixelsX(double twips) {
    return int(std::lround(twips / twipsPerPixelX()));
}
int twipsToPixelsY(double twips) {
    return int(std::lround(twips / twipsPerPixelY()));
}

QRect twipsToPixels(double left, double top, double width, double height) {
    return {twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
            twipsToPixelsY(height)};
}

QRect twipsToPixels(const QRect& twips) {
    return twipsToPixels(twips.left(), twips.top(), twips.width(), twips.height());
}

double pixelsToTwipsX(double pixels) {
    return pixels * twipsPerPixelX();
}
double pixelsToTwipsY(double pixels) {
    return pixels * twipsPerPixelY();
}

int pixelsToWholeTwipsX(int pixels) {
    return int(std::lround(pixelsToTwipsX(pixels)));
}
int pixelsToWholeTwipsY(int pixels) {
    return int(std::lround(pixelsToTwipsY(pixels)));
}

void storeTwips(qint16& field, double twips) {
    const double v = std::nearbyint(twips); // halves to even
    if (v >= -32768 && v <= 32767) field = qint16(v);
}

} // namespace zumbrel::platform
