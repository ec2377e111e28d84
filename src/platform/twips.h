// Twips (1/1440 inch) and pixels on the primary screen: 15 twips a pixel at 96 dpi.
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

// Stores twips in a 16-bit field, rounded to the nearest with halves to even; a value outside
// the 16-bit range is not stored: the field keeps what it held.
void storeTwips(qint16& field, double twips);

} // namespace zumbrel::platform
