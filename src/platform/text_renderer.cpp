#include "platform/text_renderer.h"

#include "command/messages.h"

#include "platform/system_colors.h"
#include "platform/text_drawing.h"

#include <QFontMetrics>
#include <QPainter>

namespace zumbrel::platform {
namespace {

bool surfaceAllowed(const QSize& size) {
    return size.width() <= kMaxSurfaceSide && size.height() <= kMaxSurfaceSide &&
           qint64(size.width()) * size.height() * 4 <= kMaxSurfaceBytes;
}

// A null image when the allocation fails. size is in pixels, the image in device pixels.
QImage makeSurface(const QSize& size, qreal dpr, const QColor& fill) {
    QImage img(dpr == 1 ? size : (QSizeF(size) * dpr).toSize(), QImage::Format_RGB32);
    if (img.isNull()) return img;
    img.setDevicePixelRatio(dpr);
    img.fill(fill);
    return img;
}

void stretchOnto(QImage& dst, const QImage& picture, QPainter::CompositionMode mode) {
    QPainter p(&dst);
    p.setCompositionMode(mode);
    p.drawImage(QRectF(QPointF(0, 0), dst.deviceIndependentSize()), picture,
                QRectF(picture.rect()));
}

// Whether the text could fit a surface at all, judged without shaping it: every line takes a
// line height, every character at least one pixel. Measuring a huge text would take long.
bool mayFit(const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    const qint64 lines = qint64(text.count(QStringLiteral("\r\n"))) + 1;
    if (lines * qMax(1, fm.height()) > kMaxSurfaceSide) return false;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        const qsizetype length = (end < 0 ? text.size() : end) - start;
        if (length > kMaxSurfaceSide) return false;
        if (end < 0) return true;
        start = end + 2;
    }
}

} // namespace

bool fitsBmp(const QSize& size) {
    constexpr qint64 kHeaders = 14 + 40;
    const qint64 row = (qint64(size.width()) * 3 + 3) / 4 * 4;
    return size.width() > 0 && size.height() > 0 &&
           row * size.height() + kHeaders <= qint64(UINT32_MAX);
}

SurfaceStyle styleOf(const settings::Settings& s) {
    return {s.FontName, s.FontSize, s.ForeColor, s.BackColor};
}

namespace {
Message outOfMemory() {
    return {command::msg::previewOutOfMemory, MessageKind::Warning};
}
} // namespace

Outcome<QImage> renderText(const QString& text, const SurfaceStyle& style,
                           const QImage& convertedPicture, qreal dpr) {
    if (text.isEmpty()) return QImage();
    const QFont font = platform::viewFont(style.fontName, style.fontSize);
    if (!mayFit(text, font)) return outOfMemory();
    const QSize size = platform::measureText(font, text);
    const bool pictureReady =
        !convertedPicture.isNull() && convertedPicture.width() > 0 && convertedPicture.height() > 0;
    if (!surfaceAllowed(size) || !surfaceAllowed((QSizeF(size) * dpr).toSize()))
        return outOfMemory();
    // Only line breaks: nothing to show, but nothing failed either.
    if (size.isEmpty()) return QImage();

    QImage surface = makeSurface(size, dpr, platform::resolveColor(style.backColor));
    if (surface.isNull()) return outOfMemory();
    if (style.backColor == settings::PictureColor && pictureReady)
        stretchOnto(surface, convertedPicture, QPainter::CompositionMode_Source);

    if (style.foreColor == settings::PictureColor && pictureReady) {
        // Black characters on the surface, the picture cut out by a white-on-black mask of the
        // same characters, and the mask ORed in: inside the characters only the picture shows.
        {
            QPainter p(&surface);
            p.setPen(Qt::black);
            platform::drawText(p, font, text);
        }
        QImage mask = makeSurface(size, dpr, Qt::black);
        if (mask.isNull()) return outOfMemory();
        {
            QPainter p(&mask);
            p.setPen(Qt::white);
            platform::drawText(p, font, text);
        }
        stretchOnto(mask, convertedPicture, QPainter::RasterOp_SourceAndDestination);
        QPainter p(&surface);
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        p.drawImage(0, 0, mask);
    } else {
        QPainter p(&surface);
        p.setPen(platform::resolveColor(style.foreColor));
        platform::drawText(p, font, text);
    }
    return surface;
}

Outcome<QImage> renderText(const QString& text, const settings::Settings& s,
                           const QImage& convertedPicture) {
    return renderText(text, styleOf(s), convertedPicture);
}

} // namespace zumbrel::platform
