// Mixed mode, for photographs: per cell the character whose drawn ink matches the cell's tone
// and its structure best.
//
// How a cell's character is chosen: the picture's levels, through the tone range, are stretched
// between their 0.5% and 99.5% points and turned into ink targets on a grid of bins, one a pixel
// of a glyph as the view draws it. Each candidate (the palette's characters, printable ASCII, and
// in full-width cells the full-width set and pairs of half-width characters, each half from the
// best few of its side) is scored on the cell's four quarters, its bins and its mean ink. No
// error diffusion: flat areas stay flat.
#pragma once

#include "engine/glyph_shapes.h"
#include "engine/stroke_trace.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <vector>

namespace zumbrel::engine {

// Reduced pixels across a half-width cell that mixed mode reads at least.
inline constexpr int kMixPixelsAcross = 6;
// The most bin rows of a cell: larger fonts are measured on a coarser grid.
inline constexpr int kMixMaxBinsY = 24;
// A full-width cell is also read on 4 by 4 blocks; a half-width glyph of a pair covers 2 by 4.
inline constexpr int kBlocksAcross = 4, kBlocksDown = 4, kBlocks = kBlocksAcross * kBlocksDown;

// A candidate as the choice sees it: ink of its bins, quarters (top left, top right, bottom
// left, bottom right), mean, blocks (row by row; none where they are not weighed), and squared
// lengths.
struct MixGlyph {
    QByteArray bytes;
    std::vector<float> bins;
    std::array<float, 4> quarters{};
    float top = 0, bottom = 0; // a half-width character's upper and lower halves
    float mean = 0, binsNorm = 0, quartersNorm = 0;
    std::vector<float> blocks;
    float blocksNorm = 0;
};

// blocksX: blocks across the glyph (4 for a full-width glyph, 2 for a half of a pair), or 0.
MixGlyph measureMixGlyph(QByteArray bytes, const GlyphBitmap& g, int binsX, int binsY,
                         int blocksX = 0);

// The bins of a half-width cell for glyphs drawn w by h pixels: the glyph's own pixels, so that
// a cell is matched on the grid the text is seen on (rows past kMixMaxBinsY merged evenly).
std::pair<int, int> mixBinsFor(int w, int h);

struct MixSet {
    std::vector<MixGlyph> whole;  // the cell's own width: half-width, or full-width characters
    std::vector<MixGlyph> halves; // full-width cells: the halves of pairs
    float darkest = 1;            // the largest mean ink of any candidate
    int binsX = 6, binsY = 12;    // a half-width cell's bins (a full-width one is twice as wide)
};

// The candidate characters besides the palette's: printable ASCII without '?' and '\'.
QStringList mixHalfWidthSet();

// Chooses every cell's character from reduced levels (factor of the grid's picture, through the
// tone range already), stretched between the picture's 0.5% and 99.5% points, inverted when
// reverse; each line to sink; false when stopped.
bool mixLines(const TraceGrid& grid, const QByteArray& levels, int w, int h, int factor,
              const MixSet& set, bool reverse, const std::function<bool()>& shouldStop,
              const std::function<bool(const char* line, qsizetype bytes)>& sink);

} // namespace zumbrel::engine
