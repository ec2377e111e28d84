/*
 * Tracks a rectangular selection in picture coordinates as the left button presses, drags and
 * releases on the picture or on one of four edge bars. pressPicture sets the first corner and arms
 * AreaDragFlg, dragPicture and releasePicture move the second corner through setAreaEnd, and
 * releasePicture finally orders the corners. pressBar records where a bar was grabbed, and dragBar
 * then moves that one edge by the pointer's offset from that point. areaBars turns the corners
 * into the outline drawn over the picture.
 */
#include "command/area_model.h"

#include "engine/area_rect.h"
#include "engine/rounding.h"

#include <cstdlib>
#include <utility>

namespace zumbrel::command {

using engine::round16;

void AreaModel::setAreaEnd(int x, int y) {
    AreaFlg = false;
    // A drag that stays on the first corner's row or column clears the area instead of leaving a
    // zero-width or zero-height one.
    if (x != AreaX1 && y != AreaY1) {
        AreaX2 = engine::clampTo16(x);
        AreaY2 = engine::clampTo16(y);
        AreaFlg = true;
    }
}

void AreaModel::pressPicture(double x, double y) {
    if (AreaFlg) clearArea();
    AreaX1 = round16(x);
    AreaY1 = round16(y);
    AreaDragFlg = true;
}

void AreaModel::dragPicture(double x, double y) {
    if (AreaDragFlg) setAreaEnd(round16(x), round16(y));
}

void AreaModel::releasePicture(double x, double y) {
    if (AreaDragFlg) setAreaEnd(round16(x), round16(y));
    AreaDragFlg = false;
    // After this, X1 <= X2 and Y1 <= Y2 hold, even for a drag up and to the left: pressing at (10,
    // 20) and releasing at (4, 30) gives X1 = 4 and X2 = 10.
    if (AreaY2 < AreaY1) std::swap(AreaY1, AreaY2);
    if (AreaX2 < AreaX1) std::swap(AreaX1, AreaX2);
}

void AreaModel::pressBar(double x, double y) {
    AreaPosX = round16(x);
    AreaPosY = round16(y);
}

void AreaModel::dragBar(int bar, double x, double y) {
    // Each new corner is clamped to 16 bits: a pointer held beyond the border drives it on.
    switch (bar) {
    case TopBar:
        AreaY1 = round16(y + AreaY1 - AreaPosY);
        // An edge pushed onto or past the opposite one stops one pixel short of it: with Y2 = 50,
        // dragging the top to 60 sets Y1 = 49.
        if (AreaY1 >= AreaY2) AreaY1 = engine::clampTo16(AreaY2 - 1);
        break;
    case BottomBar:
        AreaY2 = round16(y + AreaY2 - AreaPosY);
        if (AreaY1 >= AreaY2) AreaY2 = engine::clampTo16(AreaY1 + 1);
        break;
    case LeftBar:
        AreaX1 = round16(x + AreaX1 - AreaPosX);
        if (AreaX1 >= AreaX2) AreaX1 = engine::clampTo16(AreaX2 - 1);
        break;
    case RightBar:
        AreaX2 = round16(x + AreaX2 - AreaPosX);
        if (AreaX1 >= AreaX2) AreaX2 = engine::clampTo16(AreaX1 + 1);
        break;
    default:
        break;
    }
}

std::optional<std::array<QRect, 4>> AreaModel::areaBars(int w, int h) const {
    // Clipped as the copy is, but an outline may be empty where a copy may not.
    const engine::ClippedArea c =
        engine::clipArea(engine::AreaSelection{true, AreaX1, AreaY1, AreaX2, AreaY2}, w, h);
    if (c.x > w || c.y > h || c.w > w || c.h > h || c.w < 0 || c.h < 0) return std::nullopt;
    const int left = int(c.x), top = int(c.y), width = int(c.w), height = int(c.h);
    const int t = kBarThickness;
    // Top, bottom, left and right, in AreaBar order, each kBarThickness wide and lying inside the
    // clipped area: an area at y 10 with height 20 puts the bottom bar at rows 27 to 29.
    return std::array<QRect, 4>{QRect(left, top, width, t), QRect(left, top + height - t, width, t),
                                QRect(left, top, t, height),
                                QRect(left + width - t, top, t, height)};
}

} // namespace zumbrel::command
