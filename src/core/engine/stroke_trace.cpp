#include "engine/stroke_trace.h"

#include "engine/code_page.h"
#include "engine/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace zumbrel::engine {

namespace {

// The background's square, in cell widths: wider than any line, narrower than an area.
constexpr double kBackgroundCells = 1.2;
// Ink below this (of 255) is noise, paper texture or a soft gradient, not a line.
constexpr int kInkFloor = 31;
// A cell with less ink than a full-contrast line this share of a cell width long is blank.
constexpr float kBlankLength = 0.3f;
// Weights of the choice: direction, place, coarse shape and ink cover.
// Direction decides the family, height decides _ - ~ ' , and the coarse shape breaks ties and
// places curves; the straightness term keeps it from drawing a straight line near a cell's side
// with a bracket.
constexpr float kAngleWeight = 2.0f;
constexpr float kStraightWeight = 4.5f;
constexpr float kPlaceWeight = 2.0f;
constexpr float kPlaceAcross = 0.1f; // sideways place matters far less than height
constexpr float kShapeWeight = 1.0f;
constexpr float kCoverWeight = 1.0f;
// Full-width cells: a pair of half-width strokes costs this much more than its halves' mean (a
// blank half costs nothing: "| " draws a line in the left half of a cell).
constexpr float kPairSurcharge = 0.05f;
constexpr float kBlankHalf = 0.0f;
// Half-width text: a diagonal through two cells side by side may take one full-width stroke over
// both (／ ＼) when that costs less than their own characters' mean by this much.
constexpr float kWideGain = 0.1f;
// Neighbours along a cell's stroke (within this angle) that hold another character add this,
// times the stroke's elongation, to a character's cost: a straight line keeps one character.
constexpr float kAlongDegrees = 20.f;
constexpr float kContinuity = 0.25f;
constexpr int kContinuityPasses = 2;
// A stroke covering more of its cell than this takes its direction from the cells around too.
constexpr float kThickCover = 0.25f;
// Lines traced together, and the lines traced with them on each side.
constexpr int kBandLines = 64;
constexpr int kBandCells = 1 << 18; // fewer lines a band in very wide texts
constexpr int kBandMargin = 6;

// A shape vector over a cell's blocks: each row smoothed sideways [1 2 1], scaled to unit length.
void finishShape(std::array<float, kFullBlocksX * kBlocksY>& v, int nx) {
    std::array<float, kFullBlocksX * kBlocksY> s{};
    double norm = 0;
    for (int y = 0; y < kBlocksY; ++y)
        for (int x = 0; x < nx; ++x) {
            const float* row = v.data() + y * nx;
            const float left = row[std::max(0, x - 1)], right = row[std::min(nx - 1, x + 1)];
            const float value = left + 2 * row[x] + right;
            s[size_t(y * nx + x)] = value;
            norm += double(value) * value;
        }
    const float scale = norm > 0 ? float(1 / std::sqrt(norm)) : 0.f;
    for (int i = 0; i < nx * kBlocksY; ++i)
        v[size_t(i)] = s[size_t(i)] * scale;
}

// Ink sums of an area: mass and first and second moments of place (fractions of its width and
// height), and the ink of each block.
struct Moments {
    double m = 0, mu = 0, mv = 0, muu = 0, mvv = 0, muv = 0;
    std::array<float, kFullBlocksX * kBlocksY> blocks{};
    // Another area's sums, moved by (du, dv) of its width and height, times weight.
    void addShifted(const Moments& o, double du, double dv, double weight) {
        m += weight * o.m;
        mu += weight * (o.mu + du * o.m);
        mv += weight * (o.mv + dv * o.m);
        muu += weight * (o.muu + 2 * du * o.mu + du * du * o.m);
        mvv += weight * (o.mvv + 2 * dv * o.mv + dv * dv * o.m);
        muv += weight * (o.muv + dv * o.mu + du * o.mv + du * dv * o.m);
    }
    void add(double ink, double u, double v) {
        m += ink;
        mu += ink * u;
        mv += ink * v;
        muu += ink * u * u;
        mvv += ink * v * v;
        muv += ink * u * v;
    }
};

// The measure of ink sums over an area of the given count of pixels, whose width and height
// relate as aspectX to aspectY on screen.
StrokeMeasure measureOf(const Moments& s, double area, double aspectX, double aspectY, int nx) {
    StrokeMeasure r;
    r.mass = float(s.m);
    r.cover = area > 0 ? float(s.m / area) : 0.f;
    r.shape = s.blocks;
    finishShape(r.shape, nx);
    if (s.m <= 0) return r;
    const double cx = s.mu / s.m, cy = s.mv / s.m;
    r.cx = float(cx);
    r.cy = float(cy);
    const double sxx = std::max(0.0, s.muu / s.m - cx * cx) * aspectX * aspectX;
    const double syy = std::max(0.0, s.mvv / s.m - cy * cy) * aspectY * aspectY;
    const double sxy = (s.muv / s.m - cx * cy) * aspectX * aspectY;
    const double half = (sxx + syy) / 2, gap = std::hypot((sxx - syy) / 2, sxy);
    const double l1 = half + gap, l2 = half - gap;
    r.elongation = l1 > 1e-12 ? float(std::clamp(1 - l2 / l1, 0.0, 1.0)) : 0.f;
    // Rows grow downwards: a rising stroke has a negative covariance.
    double deg = -0.5 * std::atan2(2 * sxy, sxx - syy) * 180 / std::numbers::pi;
    if (deg < 0) deg += 180;
    if (deg >= 180) deg -= 180;
    r.angle = float(deg);
    return r;
}

float angleGap(float a, float b) {
    const float d = std::fabs(a - b);
    return d > 90 ? 180 - d : d;
}

float strokeCost(const StrokeMeasure& c, const StrokeMeasure& g, int dims) {
    const float turn = angleGap(c.angle, g.angle) / 90;
    // A straight stroke wants a straight glyph: a curve or a bracket costs by how round it is.
    const float angle =
        c.elongation * (kAngleWeight * g.elongation * turn + kStraightWeight * (1 - g.elongation));
    const float dx = c.cx - g.cx, dy = c.cy - g.cy;
    const float place = kPlaceWeight * (kPlaceAcross * dx * dx + dy * dy);
    float dot = 0;
    for (int i = 0; i < dims; ++i)
        dot += c.shape[size_t(i)] * g.shape[size_t(i)];
    const float cover = kCoverWeight * (g.cover - c.cover) * (g.cover - c.cover);
    return angle + place + kShapeWeight * (1 - dot) + cover;
}

// Max (or min) over a square of 2r + 1 pixels, values past the edges left out: rows, then
// columns, each in three operations a pixel whatever r is (van Herk, Gil and Werman).
template <bool Max>
std::vector<unsigned char> squareExtreme(const unsigned char* in, int w, int h, int r) {
    const auto op = [](unsigned char a, unsigned char b) {
        return Max ? std::max(a, b) : std::min(a, b);
    };
    const unsigned char neutral = Max ? 0 : 255;
    const int k = 2 * r + 1;
    std::vector<unsigned char> rows(size_t(w) * size_t(h));
    {
        const int n = w + 2 * r;
        std::vector<unsigned char> p(static_cast<size_t>(n)), g(p.size()), b(p.size());
        for (int y = 0; y < h; ++y) {
            std::fill(p.begin(), p.end(), neutral);
            std::memcpy(p.data() + r, in + size_t(y) * size_t(w), size_t(w));
            // Running extremes within each block of k, forwards and backwards.
            for (int start = 0; start < n; start += k) {
                const int end = std::min(n, start + k);
                g[size_t(start)] = p[size_t(start)];
                for (int i = start + 1; i < end; ++i)
                    g[size_t(i)] = op(g[size_t(i) - 1], p[size_t(i)]);
                b[size_t(end) - 1] = p[size_t(end) - 1];
                for (int i = end - 2; i >= start; --i)
                    b[size_t(i)] = op(b[size_t(i) + 1], p[size_t(i)]);
            }
            unsigned char* out = rows.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                out[x] = op(b[size_t(x)], g[size_t(x + 2 * r)]);
        }
    }
    // Columns: whole rows at a time, so the inner loops run along memory.
    const int n = h + 2 * r;
    const std::vector<unsigned char> blank(size_t(w), neutral);
    const auto padded = [&](int i) {
        const int y = i - r;
        return y >= 0 && y < h ? rows.data() + size_t(y) * size_t(w) : blank.data();
    };
    std::vector<unsigned char> g(size_t(n) * size_t(w)), b(size_t(n) * size_t(w));
    for (int i = 0; i < n; ++i) {
        const unsigned char* p = padded(i);
        unsigned char* gi = g.data() + size_t(i) * size_t(w);
        if (i % k == 0)
            std::memcpy(gi, p, size_t(w));
        else
            for (int x = 0; x < w; ++x)
                gi[x] = op(gi[x - w], p[x]);
    }
    for (int i = n - 1; i >= 0; --i) {
        const unsigned char* p = padded(i);
        unsigned char* bi = b.data() + size_t(i) * size_t(w);
        if (i % k == k - 1 || i == n - 1)
            std::memcpy(bi, p, size_t(w));
        else
            for (int x = 0; x < w; ++x)
                bi[x] = op(bi[x + w], p[x]);
    }
    std::vector<unsigned char> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const unsigned char* by = b.data() + size_t(y) * size_t(w);
        const unsigned char* gy = g.data() + size_t(y + 2 * r) * size_t(w);
        unsigned char* o = out.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            o[x] = op(by[x], gy[x]);
    }
    return out;
}

// Where each of count parts of n reduced pixels starts, for parts step reduced pixels long; an
// empty part takes the pixel it lies on.
std::vector<int> partStarts(int count, double step, int n) {
    std::vector<int> s(size_t(count) + 1);
    for (int i = 0; i <= count; ++i)
        s[size_t(i)] = std::clamp(int(std::lround(i * step)), 0, n);
    return s;
}

std::pair<int, int> partRange(const std::vector<int>& s, int i, int n) {
    int a = s[size_t(i)], b = s[size_t(i) + 1];
    if (b <= a) {
        a = std::min(a, n - 1);
        b = a + 1;
    }
    return {a, b};
}

// A unit's ink sums (a half-width cell or one half of a full-width one), in its own width and
// height.
struct UnitSums {
    double m = 0, mu = 0, mv = 0, muu = 0, mvv = 0, muv = 0;
    std::array<float, kHalfBlocksX * kBlocksY> blocks{};
};
struct CellSums {
    std::array<UnitSums, 2> units; // a half-width cell's in the first
    double ground = 0, count = 0;
};

// The sums of n units side by side, in the width of all of them (u = a * uk + b for unit k).
Moments joined(const UnitSums* const* parts, int n, int nx) {
    Moments s;
    for (int k = 0; k < n; ++k) {
        const UnitSums& h1 = *parts[k];
        const double a = 1.0 / n, b = double(k) / n;
        s.m += h1.m;
        s.mu += a * h1.mu + b * h1.m;
        s.mv += h1.mv;
        s.muu += a * a * h1.muu + 2 * a * b * h1.mu + b * b * h1.m;
        s.mvv += h1.mvv;
        s.muv += a * h1.muv + b * h1.mv;
        for (int by = 0; by < kBlocksY; ++by)
            for (int bx = 0; bx < nx; ++bx)
                s.blocks[size_t(by * nx * n + k * nx + bx)] = h1.blocks[size_t(by * nx + bx)];
    }
    return s;
}

// One cell of the trace, while the choice is made.
struct Cell {
    const char* fill = nullptr; // the fill unit's bytes
    bool stroke = false;
    float angle = 0, elongation = 0, mass = 0, cx = 0.5f, cy = 0.5f;
    int costAt = -1; // into the cost pool: one cost a candidate
    int choice = -1; // the candidate taken
    int wide = -1;   // half-width text: the full-width stroke drawn from here over the next cell
};

} // namespace

StrokeMeasure measureGlyph(const GlyphBitmap& g, int blocksX) {
    Moments s;
    if (g.width < 1 || g.height < 1 || g.ink.size() < size_t(g.width) * size_t(g.height)) return {};
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const float ink = g.ink[size_t(y) * size_t(g.width) + size_t(x)];
            if (ink > 0) s.add(ink, (x + 0.5) / g.width, (y + 0.5) / g.height);
        }
    const std::vector<float> blocks = reduceInk(g, blocksX, kBlocksY);
    std::copy(blocks.begin(), blocks.end(), s.blocks.begin());
    return measureOf(s, double(g.width) * g.height, g.width, g.height, blocksX);
}

QStringList halfWidthStrokes() {
    return characters(QStringLiteral("|/_-~'`,.:;()<>[]=+!ｰﾉｲﾍｿﾚｼﾐ､｡･"));
}

QStringList fullWidthStrokes() {
    return characters(
        QStringLiteral("＿￣／＼｜（）〈〉「」ノヽ⌒ー─│´｀丶〃ミ彡、。・：＝＜＞∧∨■"));
}

QStringList wideDiagonalStrokes() {
    return characters(QStringLiteral("／＼"));
}

bool mostlyDark(const QByteArray& levels) {
    qint64 sum = 0;
    for (const char c : levels)
        sum += static_cast<unsigned char>(c);
    return !levels.isEmpty() && sum < qint64(levels.size()) * 96;
}

bool traceLines(const TraceGrid& grid, const QByteArray& levels, int w, int h, int factor,
                const StrokeSet& strokes, const TraceFills& fills,
                const std::function<bool(const char* line, qsizetype bytes)>& sink) {
    const int e = grid.columns, u = grid.fullWidth ? 2 : 1;
    QByteArray out(qsizetype(e) * u, ' ');
    if (w < 1 || h < 1 || levels.size() < qsizetype(w) * h) {
        for (int line = 0; line < grid.lines; ++line)
            if (!sink(out.constData(), out.size())) return false;
        return true;
    }
    const auto* R = reinterpret_cast<const unsigned char*>(levels.constData());
    const double cellW = grid.cellWidth / factor, cellH = grid.cellHeight / factor;
    const int r = std::max(1, int(std::lround(kBackgroundCells * cellW / 2)));
    const std::vector<unsigned char> ground =
        squareExtreme<false>(squareExtreme<true>(R, w, h, r).data(), w, h, r);

    // Units: half-width cells, or the halves of full-width ones.
    const int units = e * u, nx = kHalfBlocksX;
    const std::vector<int> unitStart = partStarts(units, cellW / u, w);
    const std::vector<int> lineStart = partStarts(grid.lines, cellH, h);
    const float blankMass = float(kBlankLength * cellW);
    const std::vector<StrokeGlyph>& whole = grid.fullWidth ? strokes.full : strokes.half;
    const std::vector<StrokeGlyph>& halves = strokes.half;
    // Candidates: the whole-cell strokes, and in full-width cells one more, the best pair.
    const int candidates = int(whole.size()) + (grid.fullWidth ? 1 : 0);
    // Screen directions of the eight neighbours (rows grow downwards; cells u : 2 wide to tall).
    struct Step {
        int dl, dc;
        float angle;
    };
    std::vector<Step> steps;
    for (int dl = -1; dl <= 1; ++dl)
        for (int dc = -1; dc <= 1; ++dc) {
            if (dl == 0 && dc == 0) continue;
            double deg = std::atan2(-dl * 2.0, dc * double(u)) * 180 / std::numbers::pi;
            if (deg < 0) deg += 180;
            if (deg >= 180) deg -= 180;
            steps.push_back({dl, dc, float(deg)});
        }

    // A cell's sums in its own width and height, from its units' (u = a * uh + b in each);
    // one unit alone when side is 0 or 1.
    const auto sumsOf = [&](const CellSums& c, int side = -1) {
        const UnitSums* parts[2] = {&c.units[0], &c.units[1]};
        if (side >= 0) parts[0] = &c.units[size_t(side)];
        return joined(parts, side < 0 ? u : 1, nx);
    };
    std::vector<CellSums> sums;
    std::vector<Cell> cells;
    std::vector<float> costs;
    std::vector<std::array<char, 2>> pairs; // the pair of each stroke cell in full-width
    std::vector<int> next;
    std::vector<float> gain, total;
    std::vector<int> wideAt;
    // Half-width text: the pairs of stroke cells on a line that a full-width diagonal draws
    // better than their own characters, chosen so that their gains add up the most.
    const auto joinDiagonals = [&](int line, int from) {
        Cell* row = cells.data() + size_t(line - from) * size_t(e);
        const CellSums* rowSums = sums.data() + size_t(line - from) * size_t(e);
        gain.assign(size_t(e), 0.f);
        wideAt.assign(size_t(e), -1);
        for (int col = 0; col + 1 < e; ++col) {
            const Cell &a = row[col], &b = row[col + 1];
            if (!a.stroke || !b.stroke) continue;
            const UnitSums* parts[2] = {&rowSums[col].units[0], &rowSums[col + 1].units[0]};
            const StrokeMeasure m =
                measureOf(joined(parts, 2, kHalfBlocksX),
                          rowSums[col].count + rowSums[col + 1].count, 2, 2, kFullBlocksX);
            const float own =
                (costs[size_t(a.costAt + a.choice)] + costs[size_t(b.costAt + b.choice)]) / 2;
            for (size_t k = 0; k < strokes.wide.size(); ++k) {
                const float g = own - kWideGain -
                                strokeCost(m, strokes.wide[k].measure, kFullBlocksX * kBlocksY);
                if (g > gain[size_t(col)]) {
                    gain[size_t(col)] = g;
                    wideAt[size_t(col)] = int(k);
                }
            }
        }
        // total[i]: the most the pairs among the first i cells gain together.
        const auto pairGain = [&](int i) { return i >= 2 ? gain[size_t(i - 2)] : 0.f; };
        total.assign(size_t(e) + 1, 0.f);
        for (int i = 1; i <= e; ++i)
            total[size_t(i)] = std::max(total[size_t(i - 1)],
                                        pairGain(i) > 0 ? total[size_t(i - 2)] + pairGain(i) : 0.f);
        for (int i = e; i > 0;) {
            if (pairGain(i) > 0 && total[size_t(i)] == total[size_t(i - 2)] + pairGain(i)) {
                row[i - 2].wide = wideAt[size_t(i - 2)];
                i -= 2;
            } else {
                --i;
            }
        }
    };
    // Bands of lines, each traced with a margin of lines around it: a choice depends on its
    // neighbours' a few lines away at most, and memory stays that of a band.
    const int bandLines = std::clamp(kBandCells / std::max(1, e), 4, kBandLines);
    for (int first = 0; first < grid.lines; first += bandLines) {
        const int last = std::min(grid.lines, first + bandLines);
        const int from = std::max(0, first - kBandMargin);
        const int to = std::min(grid.lines, last + kBandMargin), count = to - from;
        sums.assign(size_t(count) * size_t(e), CellSums{});
        for (int line = from; line < to; ++line) {
            CellSums* row = sums.data() + size_t(line - from) * size_t(e);
            const auto [ya, yb] = partRange(lineStart, line, h);
            for (int y = ya; y < yb; ++y) {
                const double v = (y + 0.5 - ya) / (yb - ya);
                const int by = std::min(kBlocksY - 1, int(v * kBlocksY));
                const unsigned char* level = R + size_t(y) * size_t(w);
                const unsigned char* bg = ground.data() + size_t(y) * size_t(w);
                for (int unit = 0; unit < units; ++unit) {
                    const auto [xa, xb] = partRange(unitStart, unit, w);
                    CellSums& c = row[unit / u];
                    UnitSums& s = c.units[size_t(unit % u)];
                    c.count += xb - xa;
                    for (int x = xa; x < xb; ++x) {
                        c.ground += bg[x];
                        const int dark = int(bg[x]) - int(level[x]);
                        if (dark < kInkFloor) continue;
                        const double ink = dark / 255.0, uu = (x + 0.5 - xa) / (xb - xa);
                        s.m += ink;
                        s.mu += ink * uu;
                        s.mv += ink * v;
                        s.muu += ink * uu * uu;
                        s.mvv += ink * v * v;
                        s.muv += ink * uu * v;
                        s.blocks[size_t(by * nx + std::min(nx - 1, int(uu * nx)))] += float(ink);
                    }
                }
            }
        }

        cells.assign(sums.size(), Cell{});
        costs.clear();
        pairs.clear();
        for (int line = from; line < to; ++line)
            for (int col = 0; col < e; ++col) {
                if (fills.shouldStop && fills.shouldStop()) return false;
                const size_t at = size_t(line - from) * size_t(e) + size_t(col);
                const CellSums& cs = sums[at];
                Cell& cell = cells[at];
                const int groundLevel =
                    std::clamp(int(std::lround(cs.ground / std::max(1.0, cs.count))), 0, 255);
                bool strokeGround = true;
                cell.fill = fills.unitFor(groundLevel, &strokeGround);
                if (!strokeGround || cs.units[0].m + cs.units[1].m < blankMass) continue;
                StrokeMeasure m = measureOf(sumsOf(cs), cs.count, u, 2, nx * u);
                if (m.cover > kThickCover) {
                    // A thick stroke shows no direction within one cell: read it from the
                    // cells around as well.
                    Moments around;
                    for (int dl = -1; dl <= 1; ++dl)
                        for (int dc = -1; dc <= 1; ++dc) {
                            const int l = line + dl, c = col + dc;
                            if (l < from || l >= to || c < 0 || c >= e) continue;
                            around.addShifted(
                                sumsOf(sums[size_t(l - from) * size_t(e) + size_t(c)]), dc, dl,
                                dl == 0 && dc == 0 ? 1.0 : 0.5);
                        }
                    const StrokeMeasure wide = measureOf(around, cs.count, u, 2, nx * u);
                    m.angle = wide.angle;
                    m.elongation = wide.elongation;
                }
                cell.stroke = true;
                cell.angle = m.angle;
                cell.elongation = m.elongation;
                cell.mass = m.mass;
                cell.cx = m.cx;
                cell.cy = m.cy;
                cell.costAt = int(costs.size());
                for (const StrokeGlyph& g : whole)
                    costs.push_back(strokeCost(m, g.measure, nx * u * kBlocksY));
                if (!grid.fullWidth) continue;
                // Two half-width strokes, each half chosen on its own.
                float pairCost = 0;
                std::array<char, 2> pair{' ', ' '};
                for (int side = 0; side < 2; ++side) {
                    const Moments hs = sumsOf(cs, side);
                    if (hs.m < blankMass / 2 || halves.empty()) {
                        pairCost += kBlankHalf;
                        continue;
                    }
                    // A half sees only part of the stroke: it runs as the whole cell's does when
                    // that is the clearer.
                    StrokeMeasure hm = measureOf(hs, cs.count / 2, 1, 2, nx);
                    if (m.elongation > hm.elongation) {
                        hm.angle = m.angle;
                        hm.elongation = m.elongation;
                    }
                    float best = std::numeric_limits<float>::max();
                    for (const StrokeGlyph& g : halves) {
                        const float c = strokeCost(hm, g.measure, nx * kBlocksY);
                        if (c < best) {
                            best = c;
                            pair[size_t(side)] = g.bytes[0];
                        }
                    }
                    pairCost += best;
                }
                // The pair is the last candidate; stroke cells count up through the pool.
                costs.push_back(pairCost / 2 + kPairSurcharge);
                pairs.push_back(pair);
            }

        // The cheapest candidate, then passes where neighbours along the stroke holding another
        // character make this one dearer.
        const auto cellAt = [&](int line, int col) -> Cell* {
            if (line < from || line >= to || col < 0 || col >= e) return nullptr;
            Cell* c = &cells[size_t(line - from) * size_t(e) + size_t(col)];
            return c->stroke ? c : nullptr;
        };
        for (Cell& c : cells)
            if (c.stroke)
                c.choice = int(std::min_element(costs.begin() + c.costAt,
                                                costs.begin() + c.costAt + candidates) -
                               (costs.begin() + c.costAt));
        for (int pass = 0; pass < kContinuityPasses; ++pass) {
            next.assign(cells.size(), -1);
            for (int line = from; line < to; ++line)
                for (int col = 0; col < e; ++col) {
                    const Cell* c = cellAt(line, col);
                    if (!c) continue;
                    float best = std::numeric_limits<float>::max();
                    int bestAt = c->choice;
                    for (int k = 0; k < candidates; ++k) {
                        float cost = costs[size_t(c->costAt + k)];
                        for (const Step& st : steps) {
                            if (angleGap(st.angle, c->angle) > kAlongDegrees) continue;
                            const Cell* n = cellAt(line + st.dl, col + st.dc);
                            if (n && n->choice != k) cost += kContinuity * c->elongation;
                        }
                        if (cost < best) {
                            best = cost;
                            bestAt = k;
                        }
                    }
                    next[size_t(line - from) * size_t(e) + size_t(col)] = bestAt;
                }
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i].stroke) cells[i].choice = next[i];
        }
        // A line along the border of two cells is drawn once: in the cell with more of its
        // ink, the upper or left one when they hold about the same.
        const auto along = [](const Cell& c, float angle) {
            return c.elongation > 0.5f && angleGap(c.angle, angle) < 25;
        };
        for (int line = from; line < to; ++line)
            for (int col = 0; col < e; ++col) {
                Cell* a = cellAt(line, col);
                if (!a) continue;
                if (Cell* b = cellAt(line, col + 1);
                    b && along(*a, 90) && along(*b, 90) && a->cx > 0.7f && b->cx < 0.3f) {
                    if (b->mass > 1.25f * a->mass)
                        a->stroke = false;
                    else
                        b->stroke = false;
                }
                if (!a->stroke) continue;
                if (Cell* b = cellAt(line + 1, col);
                    b && along(*a, 0) && along(*b, 0) && a->cy > 0.7f && b->cy < 0.3f) {
                    if (b->mass > 1.25f * a->mass)
                        a->stroke = false;
                    else
                        b->stroke = false;
                }
            }

        if (!grid.fullWidth && !strokes.wide.empty())
            for (int line = first; line < last; ++line)
                joinDiagonals(line, from);

        for (int line = first; line < last; ++line) {
            for (int col = 0; col < e; ++col) {
                const Cell& c = cells[size_t(line - from) * size_t(e) + size_t(col)];
                char* dst = out.data() + qsizetype(col) * u;
                if (col > 0 && (&c - 1)->wide >= 0) continue; // under the diagonal before
                if (c.wide >= 0)
                    std::memcpy(dst, strokes.wide[size_t(c.wide)].bytes.constData(), 2);
                else if (!c.stroke)
                    std::memcpy(dst, c.fill, size_t(u));
                else if (c.choice < int(whole.size()))
                    std::memcpy(dst, whole[size_t(c.choice)].bytes.constData(), size_t(u));
                else
                    std::memcpy(dst, pairs[size_t(c.costAt / candidates)].data(), 2);
            }
            if (!sink(out.constData(), out.size())) return false;
        }
    }
    return true;
}

} // namespace zumbrel::engine
