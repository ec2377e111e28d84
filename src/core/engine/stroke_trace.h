// Trace mode: lines found by local contrast and drawn with stroke characters chosen by the
// stroke's direction and place in its cell; dark areas keep the palette's fill.
//
// How a cell's character is chosen:
//  1. The picture's levels are reduced to a cell of about a dozen pixels across and inverted when
//     the picture is mostly dark (light lines on dark are traced as dark lines on light).
//  2. The background is a grey closing of the levels over a square of 1.2 cell widths: thin
//     lines vanish from it, areas wider than that stay. A line pixel's ink is how much darker it
//     is than its background, so a one-pixel line counts at any offset, whatever the tone range.
//  3. A cell whose background is a dark area takes the palette unit of that tone (a fill).
//     Otherwise a cell with too little ink is blank, and a cell with a line takes the stroke
//     character whose direction, elongation and place (the ink's centroid and second moments)
//     and then whose coarse shape fit the cell's ink best; a full-width cell may take two
//     half-width strokes instead.
//  4. Cells along one line favour the same character as their neighbours along it, and a line
//     lying on the border of two cells is drawn in one of them.
#pragma once

#include "engine/glyph_shapes.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zumbrel::engine {

// A stroke's measure: where its ink lies and how it runs, in a unit of a cell (a half-width cell
// or one half of a full-width one) or in a whole full-width cell.
struct StrokeMeasure {
    float mass = 0;             // the ink, in pixels of full ink
    float cover = 0;            // the ink over the area, 0 to 1
    float cx = 0.5f, cy = 0.5f; // centroid, fractions of the width and height from the top left
    float angle = 0;      // of the main axis: 0 horizontal, 45 rising, 90 vertical, 135 falling
    float elongation = 0; // 0 round or empty, 1 a straight line
    std::array<float, kFullBlocksX * kBlocksY> shape{}; // block means, smoothed, unit length
};

// The measure of a glyph as drawn (blocksX by kBlocksY blocks; aspect: its drawn width and height
// as the cell shows them).
StrokeMeasure measureGlyph(const GlyphBitmap& g, int blocksX);

// One candidate stroke character.
struct StrokeGlyph {
    QByteArray bytes;
    StrokeMeasure measure;
};

// The stroke characters of a run: half-width ones for half-width cells and for the halves of a
// full-width cell; full-width ones for full-width cells.
struct StrokeSet {
    std::vector<StrokeGlyph> half;
    std::vector<StrokeGlyph> full;
    std::vector<StrokeGlyph> wide; // full-width diagonals drawn over two half-width cells
};

// The half-width and full-width stroke vocabularies (before the code page and the font have
// their say): no letters, digits, kana or kanji; no '\' (Japanese fonts draw it as a yen sign).
QStringList halfWidthStrokes();
QStringList fullWidthStrokes();
// Full-width diagonals that half-width text may draw over two cells: a falling line has no
// half-width stroke.
QStringList wideDiagonalStrokes();

// The grid and inputs of one traced picture.
struct TraceGrid {
    int W = 0, H = 0; // the picture's pixels
    int columns = 0;  // cells a line
    int lines = 0;    // lines of text
    double cellWidth = 0, cellHeight = 0;
    bool fullWidth = false;
};

// What the trace needs of the run besides the strokes: the palette unit (its bytes) that fills a
// background of a level, and whether strokes are drawn on that background (it is light).
struct TraceFills {
    std::function<const char*(int level, bool* strokeGround)> unitFor;
    std::function<bool()> shouldStop; // once a cell; true ends the trace
};

// Traces reduced levels (factor s of the grid's picture, inverted already when light lines on
// dark are traced) into lines of unit bytes, each line sent to sink; false when stopped.
bool traceLines(const TraceGrid& grid, const QByteArray& levels, int reducedW, int reducedH,
                int factor, const StrokeSet& strokes, const TraceFills& fills,
                const std::function<bool(const char* line, qsizetype bytes)>& sink);

// Whether the reduced levels are mostly dark: light lines on dark, traced inverted.
bool mostlyDark(const QByteArray& levels);

} // namespace zumbrel::engine
