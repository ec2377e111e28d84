/*
 * Renders text into an RGB32 image in the view font, either in one call or in timed steps.
 * renderText checks cheaply that the text may fit, measures it, checks the size limits, may ask
 * take for the memory, then fills the background with a colour or a stretched picture and draws
 * the text plainly or through a mask. SteppedRender goes through Measure, Fill and Draw to Done,
 * each step call working until its time budget runs out. rendersInSteps tells which styles the
 * stepped path can produce.
 */
#include "platform/text_renderer.h"

#include "engine/code_page.h"
#include "messages/messages.h"

#include "platform/surface.h"
#include "platform/system_colors.h"
#include "platform/text_drawing.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStringTokenizer>

#include <algorithm>
#include <climits>

namespace zumbrel::platform {
namespace {

// Each side and the 4 bytes per pixel are checked in 64 bits, so a large width times height cannot
// overflow.
bool surfaceAllowed(const QSize& size) {
    return size.width() <= kMaxSurfaceSide && size.height() <= kMaxSurfaceSide &&
           qint64(size.width()) * size.height() * 4 <= kMaxSurfaceBytes;
}

// A shared image would be copied into fresh memory at the first write, which is the cost reuse
// avoids.
bool reusable(const QImage& recycled, const QSize& pixels) {
    return recycled.size() == pixels && recycled.format() == QImage::Format_RGB32 &&
           recycled.isDetached();
}

// An RGB32 image of pixels, on a recycled image of that size that nothing else shares: a large
// rendering in fresh memory spends most of its time faulting the pages in. Null when the
// allocation fails.
QImage allocateSurface(const QSize& pixels, QImage recycled) {
    return reusable(recycled, pixels) ? std::move(recycled) : hugePageImage(pixels);
}

// A null image when the allocation fails. size is in pixels, the image in device pixels.
QImage makeSurface(const QSize& size, qreal dpr, const QColor& fill, QImage recycled = {}) {
    // At 1.5, a 100x40 size becomes 150x60 device pixels.
    const QSize pixels = dpr == 1 ? size : (QSizeF(size) * dpr).toSize();
    QImage img = allocateSurface(pixels, std::move(recycled));
    if (img.isNull()) return img;
    img.setDevicePixelRatio(dpr);
    // A recycled image still holds the last rendering, so it is filled as well.
    img.fill(fill);
    return img;
}

// Whether there is a converted picture to fill with.
bool pictureReady(const QImage& convertedPicture) {
    return !convertedPicture.isNull() && convertedPicture.width() > 0 &&
           convertedPicture.height() > 0;
}

void stretchOnto(QImage& dst, const QImage& picture, QPainter::CompositionMode mode) {
    QPainter p(&dst);
    p.setCompositionMode(mode);
    // The whole picture is scaled onto the whole surface in device-independent units, whatever its
    // own size or the ratio.
    p.drawImage(QRectF(QPointF(0, 0), dst.deviceIndependentSize()), picture,
                QRectF(picture.rect()));
}

// Whether the text could fit a surface at all, judged without shaping it: every line takes a
// line height, every character at least one pixel. Measuring a huge text would take long.
bool mayFit(const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    // "a\r\nb" counts 2 lines.
    const qint64 lines = qint64(text.count(QStringLiteral("\r\n"))) + 1;
    // qMax keeps a font of zero height from passing every text.
    const qint64 height = lines * qMax(1, fm.height());
    if (height > kMaxSurfaceSide) return false;
    qsizetype start = 0, longest = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        longest = qMax(longest, (end < 0 ? text.size() : end) - start);
        if (longest > kMaxSurfaceSide || height * longest * 4 > kMaxSurfaceBytes) return false;
        if (end < 0) return true;
        start = end + 2;
    }
}

// The characters' colours laid out as the text is drawn: each character's advance filled with its
// cell's colour, a full-width character's two halves each with their own, a line height a line.
// The colour columns of a line count code-page bytes: two for a full-width character.
QImage colorLayout(const QString& text, const QFont& font, const engine::CellColors& colors,
                   const QSize& size) {
    // The layout is built at the unscaled size and later stretched onto the mask.
    QImage img(size, QImage::Format_RGB32);
    if (img.isNull()) return img;
    img.fill(Qt::black);
    const QFontMetrics fm(font);
    const int lineHeight = qMax(1, fm.height());
    struct Glyph {
        int advance, width;
    };
    QHash<char16_t, Glyph> glyphs; // text art repeats a few characters
    std::vector<QRgb> row(size_t(size.width()));
    qsizetype line = 0;
    for (QStringView chars : QStringTokenizer(text, u"\r\n")) {
        const qint64 top = qint64(line) * lineHeight;
        // Lines below the surface would not show.
        if (top >= size.height()) break;
        std::fill(row.begin(), row.end(), qRgb(0, 0, 0));
        int x = 0, column = 0;
        const auto fill = [&](int from, int to, engine::Rgb c) {
            for (int i = qMax(from, 0); i < qMin(to, size.width()); ++i)
                row[size_t(i)] = qRgb(c.r, c.g, c.b);
        };
        for (const QChar c : chars) {
            auto it = glyphs.find(c.unicode());
            if (it == glyphs.end()) {
                // The width counts the character's code-page bytes; a surrogate half counts one,
                // and the result is held to 1 or 2.
                const int width = c.isSurrogate() ? 1 : int(engine::toCodePage(QString(c)).size());
                it = glyphs.insert(c.unicode(), {fm.horizontalAdvance(c), qBound(1, width, 2)});
            }
            const Glyph g = *it;
            // With an advance of 15, pixels 0 to 6 take the column's colour and 7 to 14 the next
            // column's.
            if (g.width == 2) {
                fill(x, x + g.advance / 2, colors.at(line, column));
                fill(x + g.advance / 2, x + g.advance, colors.at(line, column + 1));
            } else {
                fill(x, x + g.advance, colors.at(line, column));
            }
            x += g.advance;
            column += g.width;
            // Characters past the right edge would not show.
            if (x >= size.width()) break;
        }
        // The last line is cut at the surface's bottom.
        const int bottom = int(qMin<qint64>(top + lineHeight, size.height()));
        for (int y = int(top); y < bottom; ++y)
            std::copy(row.begin(), row.end(), reinterpret_cast<QRgb*>(img.scanLine(y)));
        ++line;
    }
    return img;
}

} // namespace

// 24-bit rows are padded to 4 bytes (width 5 gives 15 bytes, stored as 16); rows plus the 54
// header bytes must fit a 32-bit size.
bool fitsBmp(const QSize& size) {
    constexpr qint64 kHeaders = 14 + 40;
    const qint64 row = (qint64(size.width()) * 3 + 3) / 4 * 4;
    return size.width() > 0 && size.height() > 0 &&
           row * size.height() + kHeaders <= qint64(UINT32_MAX);
}

SurfaceStyle styleOf(const settings::Settings& s) {
    return {s.FontName, s.FontSize, s.ForeColor, s.BackColor, {}};
}

namespace {
Message outOfMemory() {
    return {msg::previewOutOfMemory, MessageKind::Warning};
}
} // namespace

Outcome<QImage> renderText(const QString& text, const SurfaceStyle& style,
                           const QImage& convertedPicture, qreal dpr, QImage recycled,
                           const std::function<bool(qint64)>& take) {
    // Empty text yields a null image, with no message.
    if (text.isEmpty()) return QImage();
    const QFont font = platform::viewFont(style.fontName, style.fontSize);
    // mayFit comes before measuring, which would take long on a huge text.
    if (!mayFit(text, font)) return outOfMemory();
    const QSize size = platform::measureText(font, text);
    const bool fillReady = pictureReady(convertedPicture);
    // Both the size in pixels and the size in device pixels must be allowed.
    if (!surfaceAllowed(size) || !surfaceAllowed((QSizeF(size) * dpr).toSize()))
        return outOfMemory();
    // Only line breaks: nothing to show, but nothing failed either.
    if (size.isEmpty()) return QImage();
    const bool colored = !style.colors.isEmpty();
    // take is asked for every surface at once: the surface, a mask when masked, and a layout when
    // coloured; 100x50 at ratio 1 with colours asks 100*50*4*3 = 60000 bytes.
    if (take) {
        const QSize pixels = (QSizeF(size) * dpr).toSize();
        const bool masked = colored || (style.foreColor == settings::PictureColor && fillReady);
        const qint64 surfaces = (masked ? 2 : 1) + (colored ? 1 : 0);
        if (!take(qint64(pixels.width()) * pixels.height() * 4 * surfaces)) return outOfMemory();
    }

    QImage surface =
        makeSurface(size, dpr, platform::resolveColor(style.backColor), std::move(recycled));
    if (surface.isNull()) return outOfMemory();
    // The picture replaces the colour fill, drawn with Source.
    if (style.backColor == settings::PictureColor && fillReady)
        stretchOnto(surface, convertedPicture, QPainter::CompositionMode_Source);

    if (colored || (style.foreColor == settings::PictureColor && fillReady)) {
        // Black characters on the surface, the picture (or the characters' colours) cut out by
        // a white-on-black mask of the same characters, and the mask ORed in: inside the
        // characters only the picture shows.
        {
            QPainter p(&surface);
            p.setPen(Qt::black);
            platform::drawText(p, font, text);
        }
        // The same size and ratio as the surface, so the mask lines up with its characters.
        QImage mask = makeSurface(size, dpr, Qt::black);
        if (mask.isNull()) return outOfMemory();
        {
            QPainter p(&mask);
            p.setPen(Qt::white);
            platform::drawText(p, font, text);
        }
        if (colored) {
            const QImage layout = colorLayout(text, font, style.colors, size);
            if (layout.isNull()) return outOfMemory();
            // ANDing keeps the layout's colours under the white characters and leaves black
            // everywhere else.
            stretchOnto(mask, layout, QPainter::RasterOp_SourceAndDestination);
        } else {
            stretchOnto(mask, convertedPicture, QPainter::RasterOp_SourceAndDestination);
        }
        QPainter p(&surface);
        // The surface is black inside the characters, so ORing puts the mask's colours there;
        // outside, the mask is black and the surface stays as it was.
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
                           const QImage& convertedPicture, const std::function<bool(qint64)>& take,
                           const engine::CellColors& colors) {
    SurfaceStyle style = styleOf(s);
    style.colors = colors;
    // Ratio 1 and no recycled image.
    return renderText(text, style, convertedPicture, 1, {}, take);
}

bool rendersInSteps(const SurfaceStyle& style, const QImage& convertedPicture) {
    // Only plain colours go in steps: no cell colours, and the picture colour only when no picture
    // is ready.
    if (!style.colors.isEmpty()) return false;
    return !pictureReady(convertedPicture) ||
           (style.foreColor != settings::PictureColor && style.backColor != settings::PictureColor);
}

SteppedRender::SteppedRender(const QString& text, const SurfaceStyle& style, QImage recycled)
    : m_font(platform::viewFont(style.fontName, style.fontSize)),
      m_back(platform::resolveColor(style.backColor).rgb()),
      m_fore(platform::resolveColor(style.foreColor)), m_recycled(std::move(recycled)) {
    // Empty text finishes at once with a null image and a text that cannot fit with nullopt; the
    // steps then do nothing.
    if (text.isEmpty())
        finish(QImage());
    else if (!mayFit(text, m_font))
        finish(std::nullopt);
    else
        m_lines = platform::textLines(text);
}

void SteppedRender::finish(std::optional<QImage> result) {
    // nullopt marks failure (no fit, too large, no memory), a null image nothing to show.
    m_result = std::move(result);
    m_surface = QImage();
    m_recycled = QImage();
    m_phase = Phase::Done;
}

bool SteppedRender::step(qint64 budgetMs) {
    QElapsedTimer clock;
    clock.start();
    const QFontMetrics fm(m_font);
    // do-while: every call does at least one piece of work, even with a budget of zero.
    do {
        switch (m_phase) {
        case Phase::Measure: {
            if (m_next == 0) {
                // Lines of copied characters measure without shaping: only the last is shaped.
                if (const std::optional<int> copied = platform::widestCopiedLine(m_font, m_lines)) {
                    m_width = *copied;
                    m_next = m_lines.size() - 1;
                }
            }
            // One line is shaped per pass, so the budget is checked between lines; m_lines is
            // never empty, since empty text never reaches here.
            m_width = qMax(m_width, fm.horizontalAdvance(m_lines[m_next]));
            if (++m_next < m_lines.size()) break;
            const QSize size(m_width,
                             int(qMin<qint64>(qint64(m_lines.size()) * fm.height(), INT_MAX)));
            if (!surfaceAllowed(size)) {
                finish(std::nullopt);
            } else if (size.isEmpty()) {
                finish(QImage()); // only line breaks
            } else {
                // Unlike renderText there is no ratio and no take: the surface is exactly the
                // measured size.
                m_surface = allocateSurface(size, std::move(m_recycled));
                if (m_surface.isNull()) {
                    finish(std::nullopt);
                } else {
                    m_phase = Phase::Fill;
                    m_next = 0;
                }
            }
            break;
        }
        case Phase::Fill: {
            // Bands of 64 rows let the budget stop filling between them: a height of 150 fills
            // 0-64, 64-128 and 128-150.
            constexpr int kRows = 64;
            const int end = int(qMin<qint64>(m_next + kRows, m_surface.height()));
            for (int y = int(m_next); y < end; ++y) {
                auto* row = reinterpret_cast<QRgb*>(m_surface.scanLine(y));
                std::fill(row, row + m_surface.width(), m_back);
            }
            m_next = end;
            if (m_next == m_surface.height()) {
                m_phase = Phase::Draw;
                m_next = 0;
            }
            break;
        }
        case Phase::Draw: {
            QPainter p(&m_surface);
            p.setPen(m_fore);
            while (m_next < m_lines.size()) {
                // One line at a time, so that the budget check follows each line.
                platform::drawLines(p, m_font, m_lines, m_next, m_next + 1);
                ++m_next;
                if (clock.elapsed() >= budgetMs) break;
            }
            p.end();
            // The finished surface becomes the result; finish releases the rest.
            if (m_next == m_lines.size()) finish(std::move(m_surface));
            break;
        }
        case Phase::Done:
            break;
        }
    } while (m_phase != Phase::Done && clock.elapsed() < budgetMs);
    return m_phase == Phase::Done;
}

} // namespace zumbrel::platform
