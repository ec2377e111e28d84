#include "engine/photo_mix.h"

#include "engine/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zumbrel::engine {

namespace {

// Dark tones ask for more ink than the darkest glyph's mean: its strokes are where the ink is.
constexpr float kInkGain = 1.0f;
// Weights of the score: the four quarters, the bins (per bin), the mean ink.
constexpr float kQuarterWeight = 2.0f;
constexpr float kMeanWeight = 0.5f;
// Candidates scored exactly after the estimate, and half-width candidates a side for pairs.
constexpr int kShortlist = 8;
constexpr int kPairSide = 4;
// Share of the picture's pixels below the low point and above the high point of the stretch.
constexpr double kStretchTail = 0.005;

// Where each bin column or row takes its reduced pixels from, and how much of each.
struct Span {
    int first = 0;
    std::vector<float> weights; // of pixels first, first + 1, ...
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
    int stride = 0, binsX = 0; // bins of a row apart in memory, and across
    std::array<float, 4> quarters{};
    float mean = 0;
};

Target targetOf(const float* bins, int stride, int binsX) {
    Target t{bins, stride, binsX, {}, 0};
    const int hx = binsX / 2, hy = kMixBinsY / 2;
    for (int y = 0; y < kMixBinsY; ++y)
        for (int x = 0; x < binsX; ++x)
            t.quarters[size_t((y >= hy ? 2 : 0) + (x >= hx ? 1 : 0))] += bins[y * stride + x];
    for (float& q : t.quarters)
        q /= float(hx * hy);
    t.mean = (t.quarters[0] + t.quarters[1] + t.quarters[2] + t.quarters[3]) / 4;
    return t;
}

float quarterDot(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

float binsDot(const std::vector<float>& g, const Target& t, int offset = 0) {
    float dot = 0;
    for (int y = 0; y < kMixBinsY; ++y)
        for (int x = 0; x < int(g.size()) / kMixBinsY; ++x)
            dot +=
                g[size_t(y * (int(g.size()) / kMixBinsY) + x)] * t.bins[y * t.stride + offset + x];
    return dot;
}

// The score without the target's own terms: 2 |q - Q|^2 + |p - P|^2 / n + 0.5 (m - mean Q)^2.
float scoreOf(float quartersNorm, float qDot, float binsNorm, float pDot, int n, float mean,
              float targetMean) {
    return kQuarterWeight * (quartersNorm - 2 * qDot) + (binsNorm - 2 * pDot) / float(n) +
           kMeanWeight * (mean * mean - 2 * mean * targetMean);
}

// The estimate, the bins' product taken as if each quarter's ink were even.
float estimateOf(const MixGlyph& g, const Target& t) {
    const float qDot = quarterDot(g.quarters, t.quarters);
    const int n = int(g.bins.size());
    return scoreOf(g.quartersNorm, qDot, g.binsNorm, qDot * float(n) / 4, n, g.mean, t.mean);
}

float exactOf(const MixGlyph& g, const Target& t) {
    return scoreOf(g.quartersNorm, quarterDot(g.quarters, t.quarters), g.binsNorm,
                   binsDot(g.bins, t), int(g.bins.size()), g.mean, t.mean);
}

// The best few of a set by the estimate, in order.
std::vector<int> shortlist(const std::vector<MixGlyph>& set, const Target& t, int count) {
    std::vector<Scored> best;
    best.reserve(size_t(count) + 1);
    for (int k = 0; k < int(set.size()); ++k) {
        const Scored s{estimateOf(set[size_t(k)], t), k};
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

MixGlyph measureMixGlyph(QByteArray bytes, const GlyphBitmap& g, int binsX) {
    MixGlyph m;
    m.bytes = std::move(bytes);
    m.bins = reduceInk(g, binsX, kMixBinsY);
    const Target t = targetOf(m.bins.data(), binsX, binsX);
    m.quarters = t.quarters;
    m.mean = t.mean;
    m.top = (t.quarters[0] + t.quarters[1]) / 2;
    m.bottom = (t.quarters[2] + t.quarters[3]) / 2;
    for (float b : m.bins)
        m.binsNorm += b * b;
    m.quartersNorm = quarterDot(m.quarters, m.quarters);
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
    const int e = grid.columns, u = grid.fullWidth ? 2 : 1, binsX = kMixBinsX * u;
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
    const auto inkOf = [&](float level) {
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
    std::vector<float> bins(size_t(columns) * kMixBinsY), row(static_cast<size_t>(w));
    for (int line = 0; line < grid.lines; ++line) {
        for (int by = 0; by < kMixBinsY; ++by) {
            const Span down = spanOf(line * cellH + by * cellH / kMixBinsY, cellH / kMixBinsY, h);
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
        for (int col = 0; col < e; ++col) {
            if (shouldStop && shouldStop()) return false;
            const float* cellBins = bins.data() + size_t(col) * size_t(binsX);
            const Target t = targetOf(cellBins, columns, binsX);
            float best = std::numeric_limits<float>::max();
            const MixGlyph* whole = nullptr;
            for (const int k : shortlist(set.whole, t, kShortlist)) {
                const float s = exactOf(set.whole[size_t(k)], t);
                if (s < best) best = s, whole = &set.whole[size_t(k)];
            }
            char* to = out.data() + qsizetype(col) * u;
            std::memcpy(to, whole->bytes.constData(), size_t(u));
            if (!grid.fullWidth || set.halves.empty()) continue;
            // Pairs: the best few halves of each side on their own, then each pair exactly.
            const Target left = targetOf(cellBins, columns, kMixBinsX);
            const Target right = targetOf(cellBins + kMixBinsX, columns, kMixBinsX);
            const std::vector<int> ls = shortlist(set.halves, left, kPairSide);
            const std::vector<int> rs = shortlist(set.halves, right, kPairSide);
            for (const int a : ls)
                for (const int b : rs) {
                    const MixGlyph& l = set.halves[size_t(a)];
                    const MixGlyph& r = set.halves[size_t(b)];
                    const std::array<float, 4> q{l.top, r.top, l.bottom, r.bottom};
                    const float s = scoreOf(quarterDot(q, q), quarterDot(q, t.quarters),
                                            l.binsNorm + r.binsNorm,
                                            binsDot(l.bins, t) + binsDot(r.bins, t, kMixBinsX),
                                            binsX * kMixBinsY, (l.mean + r.mean) / 2, t.mean);
                    if (s < best) {
                        best = s;
                        to[0] = l.bytes[0];
                        to[1] = r.bytes[0];
                    }
                }
        }
        if (!sink(out.constData(), out.size())) return false;
    }
    return true;
}

} // namespace zumbrel::engine
