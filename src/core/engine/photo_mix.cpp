#include "engine/photo_mix.h"

#include "engine/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zumbrel::engine {

namespace {

// Dark tones ask for more ink than the darkest glyph's mean: its strokes are where the ink is.
constexpr float kInkGain = 1.2f;

// Weights of the score: the four quarters, the bins (per bin), the mean ink and the sixteen
// blocks of a full-width cell. A full-width cell is nearly square: read on the finer blocks and
// its pixels too, its edges also hold where they fall between the quarters. In a half-width
// cell (blocks 1.5 pixels wide) the blocks cost more likeness on the quarters than they bring.
struct Weights {
    float quarter, bins, mean, blocks;
};
constexpr Weights kHalfWidthWeights{1.0f, 1.0f, 1.0f, 0.0f};
constexpr Weights kFullWidthWeights{1.0f, 1.5f, 1.0f, 0.1f};
// Half-width candidates a side that full-width cells join into pairs.
constexpr int kPairSide = 12;
// Share of the picture's pixels below the low point and above the high point of the stretch.
constexpr double kStretchTail = 0.005;

// Where each bin column or row takes its reduced pixels from, and how much of each.
struct Span {
    int first = 0;
    std::vector<float> weights; // of pixels first, first + 1, ...
    bool operator==(const Span&) const = default;
};

// Box weights of count bins of size step starting at origin, over pixels 0..n-1 (a bin past the
// edge takes the last pixel).
Span spanOf(double origin, double step, int n) {
    Span s;
    const double a = origin, b = origin + step;
    int from = std::clamp(int(std::floor(a)), 0, n - 1);
    int to = std::clamp(int(std::ceil(b)), from + 1, n);
    s.first = from;
    for (int k = from; k < to; ++k)
        s.weights.push_back(
            float(std::max(0.0, std::min<double>(b, k + 1) - std::max<double>(a, k))));
    float total = 0;
    for (float w : s.weights)
        total += w;
    if (total <= 0) {
        s.weights.assign(s.weights.size(), 0.f);
        s.weights.back() = 1.f;
        total = 1.f;
    }
    for (float& w : s.weights)
        w /= total;
    return s;
}

// Shares of binsX by binsY bins in nx by kBlocksDown equal blocks (a block's shares add up to
// one): across[bx * binsX + x], down[by * binsY + y].
struct BlockShares {
    int binsX = 0, binsY = 0, nx = 0;
    std::vector<float> across, down;
};

BlockShares blockSharesOf(int binsX, int binsY, int nx) {
    const auto share = [](int block, int n, int count, int at) {
        const double step = double(n) / count, a = block * step, b = (block + 1) * step;
        return float(std::max(0.0, std::min<double>(b, at + 1) - std::max<double>(a, at)) / step);
    };
    BlockShares s{binsX, binsY, nx, {}, {}};
    for (int bx = 0; bx < nx; ++bx)
        for (int x = 0; x < binsX; ++x)
            s.across.push_back(share(bx, binsX, nx, x));
    for (int by = 0; by < kBlocksDown; ++by)
        for (int y = 0; y < binsY; ++y)
            s.down.push_back(share(by, binsY, kBlocksDown, y));
    return s;
}

// Means of the blocks of bins (rows stride apart), stored in blocks of kBlocksAcross.
void blocksOf(const float* bins, int stride, const BlockShares& s, float* blocks) {
    for (int by = 0; by < kBlocksDown; ++by)
        for (int bx = 0; bx < s.nx; ++bx)
            blocks[by * kBlocksAcross + bx] = 0;
    for (int y = 0; y < s.binsY; ++y)
        for (int by = 0; by < kBlocksDown; ++by) {
            const float wy = s.down[size_t(by * s.binsY + y)];
            if (wy == 0) continue;
            for (int x = 0; x < s.binsX; ++x)
                for (int bx = 0; bx < s.nx; ++bx)
                    if (const float wx = s.across[size_t(bx * s.binsX + x)]; wx != 0)
                        blocks[by * kBlocksAcross + bx] += wx * wy * bins[y * stride + x];
        }
}

// The dot product of a glyph's blocks (nx across) with a target's, from its column first on.
float blocksDot(const MixGlyph& g, const std::array<float, kBlocks>& t, int first = 0) {
    const int nx = int(g.blocks.size()) / kBlocksDown;
    float dot = 0;
    for (int by = 0; by < kBlocksDown; ++by)
        for (int bx = 0; bx < nx; ++bx)
            dot += g.blocks[size_t(by * nx + bx)] * t[size_t(by * kBlocksAcross + first + bx)];
    return dot;
}

struct Scored {
    float score;
    int index;
    bool operator<(const Scored& o) const {
        return score < o.score || (score == o.score && index < o.index);
    }
};

// A cell's (or a half's) targets: bins, quarters and their products with candidates.
struct Target {
    const float* bins = nullptr;
    int stride = 0, binsX = 0, binsY = 0; // bins of a row apart in memory, across and down
    std::array<float, 4> quarters{};
    float mean = 0;
    const std::array<float, kBlocks>* blocks = nullptr; // a full-width cell's, when weighed
    int firstBlock = 0;                                 // a half's first column of them
};

// The quarters of binsX by binsY bins: a middle row or column counts half to each side.
Target targetOf(const float* bins, int stride, int binsX, int binsY) {
    Target t{bins, stride, binsX, binsY, {}, 0, nullptr, 0};
    const auto firstShare = [](int at, int count) {
        return 2 * at + 1 < count ? 1.f : 2 * at + 1 == count ? 0.5f : 0.f;
    };
    for (int y = 0; y < binsY; ++y) {
        const float top = firstShare(y, binsY);
        for (int x = 0; x < binsX; ++x) {
            const float left = firstShare(x, binsX), v = bins[y * stride + x];
            t.quarters[0] += top * left * v;
            t.quarters[1] += top * (1 - left) * v;
            t.quarters[2] += (1 - top) * left * v;
            t.quarters[3] += (1 - top) * (1 - left) * v;
        }
    }
    for (float& q : t.quarters)
        q /= float(binsX * binsY) / 4;
    t.mean = (t.quarters[0] + t.quarters[1] + t.quarters[2] + t.quarters[3]) / 4;
    return t;
}

float quarterDot(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

float binsDot(const std::vector<float>& g, const Target& t, int offset = 0) {
    float dot = 0;
    const int across = int(g.size()) / t.binsY;
    for (int y = 0; y < t.binsY; ++y)
        for (int x = 0; x < across; ++x)
            dot += g[size_t(y * across + x)] * t.bins[y * t.stride + offset + x];
    return dot;
}

// The score without the target's own terms: |q - Q|^2 + |p - P|^2 / n + (m - mean Q)^2, and
// |b - B|^2 / 4 over the blocks when they are weighed.
float scoreOf(const Weights& w, float quartersNorm, float qDot, float binsNorm, float pDot, int n,
              float mean, float targetMean, float blocksNorm = 0, float bDot = 0) {
    return w.quarter * (quartersNorm - 2 * qDot) + w.bins * (binsNorm - 2 * pDot) / float(n) +
           w.mean * (mean * mean - 2 * mean * targetMean) + w.blocks * (blocksNorm - 2 * bDot) / 4;
}

float exactOf(const Weights& w, const MixGlyph& g, const Target& t) {
    const bool blocks = t.blocks && !g.blocks.empty();
    return scoreOf(w, g.quartersNorm, quarterDot(g.quarters, t.quarters), g.binsNorm,
                   binsDot(g.bins, t), int(g.bins.size()), g.mean, t.mean,
                   blocks ? g.blocksNorm : 0, blocks ? blocksDot(g, *t.blocks, t.firstBlock) : 0);
}

// The best few of a set for a target, in order (ties to the first).
std::vector<int> bestOf(const Weights& w, const std::vector<MixGlyph>& set, const Target& t,
                        int count) {
    std::vector<Scored> best;
    best.reserve(size_t(count) + 1);
    for (int k = 0; k < int(set.size()); ++k) {
        const Scored s{exactOf(w, set[size_t(k)], t), k};
        if (int(best.size()) == count && !(s < best.back())) continue;
        best.insert(std::upper_bound(best.begin(), best.end(), s), s);
        if (int(best.size()) > count) best.pop_back();
    }
    std::vector<int> out;
    for (const Scored& s : best)
        out.push_back(s.index);
    return out;
}

// The levels' low and high stretch points: the picture's 0.5% and 99.5% levels.
std::pair<int, int> stretchOf(const QByteArray& levels) {
    std::array<qint64, 256> count{};
    for (const char c : levels)
        ++count[size_t(static_cast<unsigned char>(c))];
    const qint64 n = levels.size();
    const auto at = [&](double share) {
        qint64 seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += count[size_t(v)];
            if (double(seen) >= share * double(n)) return v;
        }
        return 255;
    };
    const int lo = at(kStretchTail), hi = at(1 - kStretchTail);
    return hi > lo ? std::pair(lo, hi) : std::pair(0, 255);
}

} // namespace

std::pair<int, int> mixBinsFor(int w, int h) {
    if (w < 1 || h < 1) return {6, 12};
    const int merge = (h + kMixMaxBinsY - 1) / kMixMaxBinsY;
    return {std::max(1, (w + merge / 2) / merge), std::max(2, (h + merge / 2) / merge)};
}

MixGlyph measureMixGlyph(QByteArray bytes, const GlyphBitmap& g, int binsX, int binsY,
                         int blocksX) {
    MixGlyph m;
    m.bytes = std::move(bytes);
    m.bins = reduceInk(g, binsX, binsY);
    const Target t = targetOf(m.bins.data(), binsX, binsX, binsY);
    m.quarters = t.quarters;
    m.mean = t.mean;
    m.top = (t.quarters[0] + t.quarters[1]) / 2;
    m.bottom = (t.quarters[2] + t.quarters[3]) / 2;
    for (float b : m.bins)
        m.binsNorm += b * b;
    m.quartersNorm = quarterDot(m.quarters, m.quarters);
    if (blocksX > 0) {
        std::array<float, kBlocks> blocks{};
        blocksOf(m.bins.data(), binsX, blockSharesOf(binsX, binsY, blocksX), blocks.data());
        for (int by = 0; by < kBlocksDown; ++by)
            for (int bx = 0; bx < blocksX; ++bx)
                m.blocks.push_back(blocks[size_t(by * kBlocksAcross + bx)]);
        for (float b : m.blocks)
            m.blocksNorm += b * b;
    }
    return m;
}

QStringList mixHalfWidthSet() {
    QStringList chars;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (c != u'?' && c != u'\\') chars.append(QString(QChar(c)));
    return chars;
}

bool mixLines(const TraceGrid& grid, const QByteArray& levels, int w, int h, int factor,
              const MixSet& set, bool reverse, const std::function<bool()>& shouldStop,
              const std::function<bool(const char* line, qsizetype bytes)>& sink) {
    const int e = grid.columns, u = grid.fullWidth ? 2 : 1, halfX = set.binsX, binsX = halfX * u;
    const int binsY = set.binsY;
    const Weights& weights = grid.fullWidth ? kFullWidthWeights : kHalfWidthWeights;
    std::array<float, kBlocks> blocks{};
    const BlockShares shares =
        weights.blocks > 0 ? blockSharesOf(binsX, binsY, kBlocksAcross) : BlockShares{};
    QByteArray out(qsizetype(e) * u, ' ');
    if (w < 1 || h < 1 || levels.size() < qsizetype(w) * h || set.whole.empty()) {
        for (int line = 0; line < grid.lines; ++line)
            if (!sink(out.constData(), out.size())) return false;
        return true;
    }
    const auto* R = reinterpret_cast<const unsigned char*>(levels.constData());
    // A bin's mean level to its ink target.
    const auto [lo, hi] = stretchOf(levels);
    const float scale = 1.f / float(std::max(1, hi - lo)), full = kInkGain * set.darkest;
    const auto inkOf = [&, lo = lo](float level) { // clang 14 captures no structured binding
        float s = std::clamp((level - float(lo)) * scale, 0.f, 1.f);
        if (reverse) s = 1 - s;
        return std::min(1.f, full * (1 - s));
    };
    const double cellW = grid.cellWidth / factor, cellH = grid.cellHeight / factor;
    const int columns = e * binsX;
    std::vector<Span> across(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        across[size_t(c)] = spanOf(c * cellW / binsX, cellW / binsX, w);
    // One line's bins, row by row: columns values a bin row; and the rows' weighted levels.
    std::vector<float> bins(size_t(columns) * binsY), row(static_cast<size_t>(w));
    // A line or a cell equal to the one before takes its choice again: where cells are smaller
    // than the picture's pixels, and in flat areas, most are.
    std::vector<float> previous;
    const auto sameCell = [&](int col) {
        for (int y = 0; y < binsY; ++y) {
            const float* a =
                bins.data() + size_t(y) * size_t(columns) + size_t(col) * size_t(binsX);
            if (std::memcmp(a, a - binsX, sizeof(float) * size_t(binsX)) != 0) return false;
        }
        return true;
    };
    std::vector<Span> downs(binsY), previousDowns;
    for (int line = 0; line < grid.lines; ++line) {
        for (int by = 0; by < binsY; ++by)
            downs[size_t(by)] = spanOf(line * cellH + by * cellH / binsY, cellH / binsY, h);
        if (downs == previousDowns) { // the same picture rows in the same shares
            if ((shouldStop && shouldStop()) || !sink(out.constData(), out.size())) return false;
            continue;
        }
        previousDowns = downs;
        for (int by = 0; by < binsY; ++by) {
            const Span& down = downs[size_t(by)];
            std::fill(row.begin(), row.end(), 0.f);
            for (size_t k = 0; k < down.weights.size(); ++k) {
                const unsigned char* from = R + size_t(down.first + int(k)) * size_t(w);
                const float wy = down.weights[k];
                for (int x = 0; x < w; ++x)
                    row[size_t(x)] += wy * from[x];
            }
            float* to = bins.data() + size_t(by) * size_t(columns);
            for (int c = 0; c < columns; ++c) {
                const Span& s = across[size_t(c)];
                float level = 0;
                for (size_t k = 0; k < s.weights.size(); ++k)
                    level += s.weights[k] * row[size_t(s.first) + k];
                to[c] = inkOf(level);
            }
        }
        if (bins == previous) {
            if ((shouldStop && shouldStop()) || !sink(out.constData(), out.size())) return false;
            continue;
        }
        for (int col = 0; col < e; ++col) {
            if (shouldStop && shouldStop()) return false;
            char* to = out.data() + qsizetype(col) * u;
            if (col > 0 && sameCell(col)) {
                std::memcpy(to, to - u, size_t(u));
                continue;
            }
            const float* cellBins = bins.data() + size_t(col) * size_t(binsX);
            Target t = targetOf(cellBins, columns, binsX, binsY);
            if (weights.blocks > 0) {
                blocksOf(cellBins, columns, shares, blocks.data());
                t.blocks = &blocks;
            }
            // Every candidate scored in full: a shortlist ranked from the quarters alone cost
            // much of the likeness below the quarters' grid.
            float best = std::numeric_limits<float>::max();
            const MixGlyph* whole = nullptr;
            for (const MixGlyph& g : set.whole)
                if (const float s = exactOf(weights, g, t); s < best) best = s, whole = &g;
            std::memcpy(to, whole->bytes.constData(), size_t(u));
            if (!grid.fullWidth || set.halves.empty()) continue;
            // Pairs: the best few halves of each side on their own, then each pair exactly.
            Target left = targetOf(cellBins, columns, halfX, binsY);
            Target right = targetOf(cellBins + halfX, columns, halfX, binsY);
            left.blocks = right.blocks = t.blocks;
            right.firstBlock = kBlocksAcross / 2;
            const std::vector<int> ls = bestOf(weights, set.halves, left, kPairSide);
            const std::vector<int> rs = bestOf(weights, set.halves, right, kPairSide);
            std::array<float, kPairSide> leftDot{}, rightDot{}, leftBlocks{}, rightBlocks{};
            for (size_t k = 0; k < ls.size(); ++k) {
                const MixGlyph& l = set.halves[size_t(ls[k])];
                leftDot[k] = binsDot(l.bins, t);
                if (t.blocks && !l.blocks.empty()) leftBlocks[k] = blocksDot(l, blocks);
            }
            for (size_t k = 0; k < rs.size(); ++k) {
                const MixGlyph& r = set.halves[size_t(rs[k])];
                rightDot[k] = binsDot(r.bins, t, halfX);
                if (t.blocks && !r.blocks.empty())
                    rightBlocks[k] = blocksDot(r, blocks, kBlocksAcross / 2);
            }
            for (size_t a = 0; a < ls.size(); ++a)
                for (size_t b = 0; b < rs.size(); ++b) {
                    const MixGlyph& l = set.halves[size_t(ls[a])];
                    const MixGlyph& r = set.halves[size_t(rs[b])];
                    const std::array<float, 4> q{l.top, r.top, l.bottom, r.bottom};
                    const float s =
                        scoreOf(weights, quarterDot(q, q), quarterDot(q, t.quarters),
                                l.binsNorm + r.binsNorm, leftDot[a] + rightDot[b], binsX * binsY,
                                (l.mean + r.mean) / 2, t.mean, l.blocksNorm + r.blocksNorm,
                                leftBlocks[a] + rightBlocks[b]);
                    if (s < best) {
                        best = s;
                        to[0] = l.bytes[0];
                        to[1] = r.bytes[0];
                    }
                }
        }
        previous.swap(bins);
        bins.resize(previous.size());
        if (!sink(out.constData(), out.size())) return false;
    }
    return true;
}

} // namespace zumbrel::engine
