// The selection area over the picture: corners, the creating drag, the edge bars, drag scrolling.
#pragma once

#include <QRect>
#include <QtGlobal>

#include <array>
#include <optional>

namespace zumbrel::command {

inline constexpr int kBarThickness = 3;
enum AreaBar { TopBar = 0, BottomBar = 1, LeftBar = 2, RightBar = 3 };

class AreaModel {
public:
    bool AreaFlg = false;
    qint16 AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;
    bool AreaDragFlg = false;
    qint16 AreaPosX = 0, AreaPosY = 0;

    // Sets the second corner when it differs from the first on both axes; else clears the area.
    void setAreaEnd(int x, int y);
    void clearArea() { AreaFlg = false; }

    // Left button down on the picture: clears an area and starts a new one at (x, y).
    void pressPicture(double x, double y);
    // Move with only the left button held.
    void dragPicture(double x, double y);
    // Left button released: the last corner, then the corners in order.
    void releasePicture(double x, double y);

    // Left button down on an edge bar at (x, y) inside it.
    void pressBar(double x, double y);
    // The left button moved or released over bar i at (x, y) inside it.
    void dragBar(int bar, double x, double y);

    // The four bars (picture pixels) for the corners clipped to a w x h picture; nullopt when
    // the area lies wholly outside it, so the bars keep their places.
    std::optional<std::array<QRect, 4>> areaBars(int w, int h) const;
};

} // namespace zumbrel::command
