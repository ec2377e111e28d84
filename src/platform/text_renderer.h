// Rendering a text onto one image of its exact measured size, with the picture fill.
#pragma once

#include "engine/cell_colors.h"
#include "engine/outcome.h"
#include "settings/settings.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zumbrel::platform {

// Surfaces larger than this are refused as out of memory rather than attempted: a side beyond
// the largest widget, or more bytes than the memory bound.
inline constexpr int kMaxSurfaceSide = 16777215;
inline constexpr qint64 kMaxSurfaceBytes = qint64(1) << 30;

// Whether a picture of this size fits the BMP format that saving writes (24-bit rows padded to
// four bytes, 32-bit sizes in the headers).
bool fitsBmp(const QSize& size);

// What the display surface holds: font and colour codes, and the characters' own colours.
struct SurfaceStyle {
    QString fontName;
    int fontSize = 9; // points
    qint32 foreColor = settings::kButtonText;
    qint32 backColor = settings::kWindowBackground;
    // Not empty: each character drawn in its cell's colour (a full-width character's halves
    // each in their own) in place of the text colour.
    engine::CellColors colors;
};

SurfaceStyle styleOf(const settings::Settings& s);

// The text drawn in the style at its measured size. PictureColor as either colour fills that
// role with convertedPicture stretched to the surface, when there is one. A null image for an
// empty text; the memory warning when the surface cannot be made or drawn. At a device
// pixel ratio above 1 the image holds that many device pixels per pixel, drawn at that resolution
// (a crisp display on a scaled screen); the saved and copied picture is the one of ratio 1.
// recycled: a former rendering no longer needed, whose memory is drawn on again when it has the
// size and nothing else holds it.
Outcome<QImage> renderText(const QString& text, const SurfaceStyle& style,
                           const QImage& convertedPicture, qreal devicePixelRatio = 1,
                           QImage recycled = {}, const std::function<bool(qint64)>& take = {});

// take: asked, once the text is measured, for the bytes the drawing will hold (the surface, and a
// mask and the colours for characters in the picture's or their own colours); the drawing is
// refused with the memory warning when it answers false.
Outcome<QImage> renderText(const QString& text, const settings::Settings& s,
                           const QImage& convertedPicture,
                           const std::function<bool(qint64)>& take = {},
                           const engine::CellColors& colors = {});

// Whether a SteppedRender gives what renderText gives: neither colour is the picture fill, and
// the characters have no colours of their own.
bool rendersInSteps(const SurfaceStyle& style, const QImage& convertedPicture);

// renderText at a device pixel ratio of 1 without the picture fill, done in pieces of bounded
// time so that the window handles input between them: measuring, filling, drawing.
class SteppedRender {
public:
    SteppedRender(const QString& text, const SurfaceStyle& style, QImage recycled = {});
    // Works on for about budgetMs, at least one piece; true once the rendering is done.
    bool step(qint64 budgetMs);
    // Once done, as renderText's result.
    const std::optional<QImage>& result() const { return m_result; }

private:
    enum class Phase { Measure, Fill, Draw, Done };
    void finish(std::optional<QImage> result);

    QStringList m_lines;
    QFont m_font;
    QRgb m_back;
    QColor m_fore;
    QImage m_recycled;
    Phase m_phase = Phase::Measure;
    qsizetype m_next = 0; // the next line or row of the phase
    int m_width = 0;
    QImage m_surface;
    std::optional<QImage> m_result;
};

// The warning shown when a rendering fails.
QString memoryMessage();

} // namespace zumbrel::platform
