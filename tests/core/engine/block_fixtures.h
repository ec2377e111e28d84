// Small pictures and pixel blocks for the engine tests.
#pragma once

#include "engine/pixel_block.h"
#include "platform/surface.h"

#include <QImage>

#include <functional>

namespace zumbrel::testing {

// A grey picture whose pixel (x, y) has red, green and blue all equal to level(x, y).
inline QImage greyPicture(int w, int h, const std::function<int(int x, int y)>& level) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = level(x, y);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

inline engine::PixelBlock greyBlock(int w, int h, const std::function<int(int x, int y)>& level) {
    return platform::readPixelBlock(greyPicture(w, h, level));
}

inline engine::PixelBlock flatBlock(int w, int h, int level) {
    return greyBlock(w, h, [level](int, int) { return level; });
}

} // namespace zumbrel::testing
