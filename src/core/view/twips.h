// Twips (1/1440 inch) and pixels at a given resolution: 15 twips a pixel at 96 dpi.
#pragma once

#include <QtGlobal>

namespace zumbrel::view {

inline constexpr double kTwipsPerInch = 1440.0;

// Twips a pixel at dpi dots per inch; a resolution that is not positive counts as 96 dpi.
double twipsPerPixel(double dpi);
// Twips to whole pixels, rounded to the nearest.
int twipsToPixels(double twips, double dpi);
double pixelsToTwips(double pixels, double dpi);
// Pixels to whole twips, rounded to the nearest.
int pixelsToWholeTwips(int pixels, double dpi);

// Stores twips in a 16-bit field, rounded to the nearest with halves to even; a value outside
// the 16-bit range is not stored: the field keeps what it held.
void storeTwips(qint16& field, double twips);

} // namespace zumbrel::view
