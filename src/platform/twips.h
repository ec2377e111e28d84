// Twips and pixels on the primary screen, at its logical resolution.
#pragma once

#include <QRect>

namespace zumbrel::platform {

// Twips to whole pixels, rounded to the nearest.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
// A rectangle given in twips (left, top, width, height) in pixels.
QRect twipsToPixels(double left, double top, double width, double height);

QRect twipsToPixels(const QRect& twips);

double pixelsToTwipsX(double pixels);
double pixelsToTwipsY(double pixels);
// Pixels to whole twips, rounded to the nearest.
int pixelsToWholeTwipsX(int pixels);
int pixelsToWholeTwipsY(int pixels);

} // namespace zumbrel::platform
