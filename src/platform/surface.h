// Picture surfaces: decoding picture files, copying rectangles and areas, reading pixels, saving
// BMP.
#pragma once

#include "engine/area_rect.h"
#include "engine/pixel_block.h"
#include "platform/decode/picture_decoder.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace zumbrel::platform {

// A loaded picture (RGB32, transparency flattened onto white), or why there is none: NotPicture
// (missing, not a regular file, damaged, cut, another format) or TooLarge (over the memory limit).
struct PictureLoad {
    std::optional<QImage> picture;
    DecodeStatus status = DecodeStatus::NotPicture;

    bool has_value() const { return picture.has_value(); }
    explicit operator bool() const { return has_value(); }
    const QImage& operator*() const { return *picture; }
    const QImage* operator->() const { return &*picture; }
};

// Decodes a BMP/DIB, JPEG, GIF, ICO, PNG, WebP or TIFF file, the format told by its content,
// straight into the picture returned. Never returns a partly decoded picture. Setting *cancel
// from another thread ends a long decode early, with no picture. reserve, when set, is told the
// bytes Qt's reader will hold before it reads (it may wait for them); the own decoders' sink
// counts theirs.
PictureLoad loadPicture(const QString& path, const std::atomic_bool* cancel = nullptr,
                        const std::function<void(qint64)>& reserve = {});

// An RGB32 picture of that size, uninitialised; a large one lives in memory asking for huge
// pages: first touching a photograph's or a rendering's many megabytes page by page costs more
// than filling them. Null when the memory cannot be had.
QImage hugePageImage(QSize size);

// The picture as RGB32, transparent pixels drawn over the white background of the picture box.
// The decoders reproduce this arithmetic exactly.
QImage onWhite(const QImage& picture);

// The rectangle r of src, unscaled, as a new picture.
QImage copyRect(const QImage& src, const QRect& r);

// The picture's pixels in the block layout.
engine::PixelBlock readPixelBlock(const QImage& picture);

// The picture's pixels without copying them; valid only while the picture lives and is not
// changed. The picture must be RGB32 or ARGB32 (a loaded picture is); a null picture gives a null
// view.
engine::PixelView pixelView(const QImage& picture);

// The area of the picture as a work picture; nullopt when the area is out of range. The whole
// picture is shared, not copied.
std::optional<QImage> pictureArea(const QImage& picture, const engine::AreaSelection& area);

} // namespace zumbrel::platform
