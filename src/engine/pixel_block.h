// The pixel block of a work picture: 24-bit blue-green-red, rows padded to 4 bytes, bottom first.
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
    qsizetype S = 0;  // row stride
    QByteArray bytes; // H * S bytes, the picture's last row first

    // Offset of pixel (x, y), x from the left and y from the top.
    qsizetype offset(int x, int y) const { return qsizetype(x) * 3 + qsizetype(H - 1 - y) * S; }
};

} // namespace zumbrel::engine
