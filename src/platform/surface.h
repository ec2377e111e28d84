// Picture surfaces: decoding picture files, copying rectangles, reading pixel blocks, saving BMP.
#pragma once

#include "engine/pixel_block.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

namespace zumbrel::platform {

// Pictures larger than this many megabytes of decoded pixels are refused, not decoded.
inline constexpr int kPictureAllocationLimitMB = 2048;

// Decodes a BMP/DIB, JPEG, GIF, ICO or PNG file, the format told by its content; nullopt for
// anything else or a damaged file. Never returns a partly decoded picture.
std::optional<QImage> loadPicture(const QString& path);

// The rectangle r of src, unscaled, as a new picture.
QImage copyRect(const QImage& src, const QRect& r);

// The picture's pixels in the block layout.
engine::PixelBlock readPixelBlock(const QImage& picture);

// The picture's pixels as a block without copying them (4 bytes a pixel, top row first); valid
// only while the picture lives and is not changed. A picture in another format is read instead.
engine::PixelBlock pixelView(const QImage& picture);

// Writes the picture as a 24-bit BMP file, atomically. False when it cannot be written.
bool saveBmp(const QImage& picture, const QString& path);

} // namespace zumbrel::platform
