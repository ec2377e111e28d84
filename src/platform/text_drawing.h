// Measuring and drawing text in lines split at CR LF, and the darkness count of palette units.
#pragma once

#include "engine/glyph_shapes.h"

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QPainter;

namespace zumbrel::platform {

// The view font: a face and a size in points at 96 dots per inch, never bold or italic,
// rasterised without smoothing so that measuring and counting pixels are repeatable. The size is
// held to [1, kMaxViewFontPoints]: a stored size is applied within it, never rewritten.
inline constexpr int kMaxViewFontPoints = 1638;
QFont viewFont(const QString& family, int pointSize);

// Widest line's advance and lines times line height, in pixels.
QSize measureText(const QFont& font, const QString& text);

// Lines of a text: the pieces between CR LF.
QStringList textLines(const QString& text);

// Draws line i at origin moved down i line heights; only glyph pixels are painted.
void drawText(QPainter& painter, const QFont& font, const QString& text, QPoint origin = {});
// The same for lines first to end - 1 of a text's lines, each at its own place. On a plain image
// the ink of each character is drawn once and copied, where that gives the same pixels.
void drawLines(QPainter& painter, const QFont& font, const QStringList& lines, qsizetype first,
               qsizetype end, QPoint origin = {});
// Whether drawLines on a plain image copies this text's characters rather than shaping it.
bool copiesCharacters(const QFont& font, const QString& text);
// The widest line's advance, added up from the copied characters' advances without shaping;
// nullopt where the characters are not copied.
std::optional<int> widestCopiedLine(const QFont& font, const QStringList& lines);
// drawLines shaping every line as it comes: what the copies must equal.
void drawLinesShaped(QPainter& painter, const QFont& font, const QStringList& lines,
                     qsizetype first, qsizetype end, QPoint origin = {});

// Count of exactly black pixels of unit drawn black on white at its measured size.
qint64 darknessOf(const QFont& font, const QString& unit);

// The ink of text drawn black on white at its measured size, as the text view draws it; nullopt
// when no installed font has one of its characters.
std::optional<engine::GlyphBitmap> glyphBitmap(const QFont& font, const QString& text);

// The glyph shapes' port: glyphBitmap in the view font of that name and point size.
engine::GlyphPort viewGlyphPort();

} // namespace zumbrel::platform
