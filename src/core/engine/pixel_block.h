// The pixel block of a work picture: blue-green-red bytes a pixel, rows padded to 4 bytes, bottom
// first; or, as a view of a decoded picture, 4 bytes a pixel with the top row first.
#pragma once

#include <QByteArray>

namespace zumbrel::engine {

// Row stride in bytes for a picture w pixels wide: 3 bytes a pixel rounded up to 4.
constexpr qsizetype rowStride(qsizetype w) {
    return ((3 * w + 3) / 4) * 4;
}

struct PixelBlock {
    int W = 0;
    int H = 0;
    qsizetype S = 0;      // row stride
    QByteArray bytes;     // H * S bytes, the picture's last row first
    int pixelBytes = 3;   // 3, or 4 in a view (blue, green, red, unused)
    bool bottomUp = true; // false in a view: the top row first

    // Offset of pixel (x, y), x from the left and y from the top.
    qsizetype offset(int x, int y) const {
        return qsizetype(x) * pixelBytes + qsizetype(bottomUp ? H - 1 - y : y) * S;
    }
};

} // namespace zumbrel::engine
