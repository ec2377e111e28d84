/*
 * clipArea orders the two corners into a top-left and a size, and cuts off any part left of or
 * above the picture by shrinking the size. It then trims the size at the right and bottom edges.
 * Without AreaFlg it returns the whole picture. areaRect refuses a result that is empty or lies
 * outside the picture.
 */
#include "engine/area_rect.h"

#include <algorithm>
#include <cstdlib>

namespace zumbrel::engine {

ClippedArea clipArea(const AreaSelection& area, int pictureWidth, int pictureHeight) {
    // 64-bit so that corners anywhere in the int range cannot overflow the clipping.
    const qint64 SW = pictureWidth, SH = pictureHeight;
    qint64 x = 0, y = 0, w = SW, h = SH;
    if (area.AreaFlg) {
        x = std::min(area.X1, area.X2);
        y = std::min(area.Y1, area.Y2);
        w = std::abs(qint64(area.X2) - area.X1);
        h = std::abs(qint64(area.Y2) - area.Y1);
        // X1 = -5 and X2 = 10 give x = -5 and w = 15, which become x = 0 and w = 10.
        if (x < 0) {
            w += x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            y = 0;
        }
        // An area that starts past the right edge gets a width of zero or less here, and areaRect
        // refuses it.
        if (x + w > SW) w = SW - x;
        if (y + h > SH) h = SH - y;
    }
    return {x, y, w, h};
}

std::optional<QRect> areaRect(const AreaSelection& area, int pictureWidth, int pictureHeight) {
    const auto [x, y, w, h] = clipArea(area, pictureWidth, pictureHeight);
    if (x > pictureWidth || y > pictureHeight || w > pictureWidth || h > pictureHeight || w < 1 ||
        h < 1)
        return std::nullopt;
    return QRect(int(x), int(y), int(w), int(h));
}

} // namespace zumbrel::engine
