// Twips (1/1440 inch) and pixels on the primary screen: 15 twips a pixel at 96 dpi.
#pragma once

#include <QRect>

namespace zumbrel::platform {

double twipsPerPixelX();
double twipsPerPixelY();

// Twips to whole pixels, rounded to the nearest.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
// A rectangle given in twips (left, top, width, height) in pixels.
QRect twipsToPixels(double left, double top, double width, double height);

double pixelsToTwipsX(double pixels);
double pixelsToTwipsY(double pixels);

} // namespace zumbrel::platform
