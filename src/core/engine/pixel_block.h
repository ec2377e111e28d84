// The two pixel layouts: the work picture's stored block (blue-green-red bytes a pixel, rows padded
// to 4 bytes, bottom row first) and the view the run reads (4 bytes a pixel, top row first).
#pragma once

#include <QByteArray>
#include <QRect>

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

// Pixels owned elsewhere: blue, green, red and an unused byte each, the top row first. Valid only
// while the owner lives and is not changed; no data means no picture.
struct PixelView {
    int W = 0;
    int H = 0;
    qsizetype stride = 0; // bytes from one row to the next
    const unsigned char* data = nullptr;

    static constexpr int kPixelBytes = 4;

    bool isNull() const { return data == nullptr; }
    const unsigned char* row(int y) const { return data + qsizetype(y) * stride; }
    const unsigned char* pixel(int x, int y) const { return row(y) + qsizetype(x) * kPixelBytes; }
    // The rectangle r, which must lie inside, without copying.
    PixelView area(const QRect& r) const {
        return {r.width(), r.height(), stride, pixel(r.x(), r.y())};
    }
};

} // namespace zumbrel::engine
