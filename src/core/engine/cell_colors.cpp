/*
 * Copies lines first to end - 1 of a colour grid, dropping margin colours from the left of each
 * line. The bounds are clamped to the grid first; an empty range, or a margin that covers every
 * column, gives an empty grid.
 */
#include "engine/cell_colors.h"

#include <algorithm>

namespace zumbrel::engine {

CellColors trimmedColors(const CellColors& colors, qsizetype first, qsizetype end, int margin) {
    CellColors out;
    first = std::max<qsizetype>(first, 0);
    end = std::min(end, colors.lines());
    margin = std::clamp(margin, 0, colors.columns);
    out.columns = colors.columns - margin;
    if (out.columns <= 0 || end <= first) return {};
    out.rgb.reserve(3 * qsizetype(out.columns) * (end - first));
    for (qsizetype i = first; i < end; ++i)
        out.appendLine(colors.line(i) + 3 * margin);
    return out;
}

} // namespace zumbrel::engine
