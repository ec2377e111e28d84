// Clipping a selection area to the picture: the rectangle a conversion or tone scan copies.
#pragma once

#include <QRect>

#include <optional>

namespace zumbrel::engine {

// The main window's selection fields; corners in picture pixels, in either order, possibly
// outside the picture.
struct AreaSelection {
    bool AreaFlg = false;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const AreaSelection&) const = default;
};

// The area clipped at the picture's edges, before any test: it may be empty or lie beyond them.
struct ClippedArea {
    qint64 x, y, w, h;
};
ClippedArea clipArea(const AreaSelection& area, int pictureWidth, int pictureHeight);

// The rectangle to copy, or nullopt when the area holds no pixel of the picture.
std::optional<QRect> areaRect(const AreaSelection& area, int pictureWidth, int pictureHeight);

} // namespace zumbrel::engine
