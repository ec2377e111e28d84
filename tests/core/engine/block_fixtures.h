// Small pictures in memory for the run and the tone scan, in the layout they read.
#pragma once

#include "engine/pixel_block.h"

#include <QRect>

#include <functional>
#include <vector>

namespace zumbrel::test {

// A picture of w x h pixels, 4 bytes a pixel, top row first, rows unpadded.
struct Picture {
    int W = 0, H = 0;
    std::vector<unsigned char> bytes;

    Picture(int w, int h) : W(w), H(h), bytes(size_t(w) * size_t(h) * 4, 0xFF) {}

    void set(int x, int y, int r, int g, int b) {
        unsigned char* px = &bytes[(size_t(y) * size_t(W) + size_t(x)) * 4];
        px[0] = (unsigned char)b;
        px[1] = (unsigned char)g;
        px[2] = (unsigned char)r;
    }
    engine::PixelView view() const { return {W, H, qsizetype(W) * 4, bytes.data()}; }
    // The rectangle r as a picture of its own.
    Picture copy(const QRect& r) const {
        Picture out(r.width(), r.height());
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width() * 4; ++x)
                out.bytes[size_t(y) * size_t(r.width()) * 4 + size_t(x)] =
                    bytes[(size_t(r.y() + y) * size_t(W) + size_t(r.x())) * 4 + size_t(x)];
        return out;
    }
};

// A grey picture whose pixel (x, y) has red, green and blue all equal to level(x, y).
inline Picture greyPicture(int w, int h, const std::function<int(int x, int y)>& level) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = level(x, y);
            p.set(x, y, v, v, v);
        }
    return p;
}

inline Picture flatPicture(int w, int h, int level) {
    return greyPicture(w, h, [level](int, int) { return level; });
}

// Every pixel its own colour: a row or column read in place of another changes the text.
inline Picture noise(int w, int h, quint32 seed) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            p.set(x, y, int(seed >> 24), int(seed >> 16 & 255), int(seed >> 8 & 255));
        }
    return p;
}

} // namespace zumbrel::test
