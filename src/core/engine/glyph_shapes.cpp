#include "engine/glyph_shapes.h"

#include "engine/code_page.h"
#include "engine/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace zumbrel::engine {

namespace {

// A cell counts as flat in trace mode below this spread of its sub-blocks (a share of the
// darkest ink): it takes the palette unit of nearest darkness, so smooth areas keep the palette.
constexpr float kTraceFlat = 0.05f;
// Trace mode matches shapes against the cell's ink times this: a glyph's ink gathers in thin
// strokes, so the sub-blocks a dark line crosses hold far more than its mean over the cell.
constexpr float kTraceGain = 1.5f;
// In mixed mode a cell must spread this much to be an edge, and a shape must leave at most this
// share of the tone unit's squared error to replace it. A lower edge spread puts shapes on the
// fine texture of photographs, and the tone of those cells suffers.
constexpr float kMixEdge = 0.22f;
constexpr float kMixKeep = 0.8f;

// Weights of source pixels 0..n-1 in output box i of count boxes over n pixels.
std::vector<float> boxWeights(int n, int count) {
    std::vector<float> w(size_t(n) * size_t(count), 0.f);
    const double step = double(n) / count;
    for (int i = 0; i < count; ++i) {
        const double a = i * step, b = (i + 1) * step;
        for (int x = int(std::floor(a)); x < n && x < b; ++x)
            w[size_t(i) * size_t(n) + size_t(x)] =
                float(std::min<double>(b, x + 1) - std::max<double>(a, x));
    }
    return w;
}

bool encodesAs(const QString& text, int bytes) {
    const QByteArray b = toCodePage(text);
    return b.size() == bytes && fromCodePage(b) == text;
}

QStringList keepEncodable(const QStringList& chars, int bytes) {
    QStringList out;
    for (const QString& c : chars)
        if (encodesAs(c, bytes) && !out.contains(c)) out.append(c);
    return out;
}

} // namespace

std::vector<float> reduceInk(const GlyphBitmap& g, int nx, int ny) {
    std::vector<float> out(size_t(nx) * size_t(ny), 0.f);
    if (g.width < 1 || g.height < 1 || g.ink.size() < size_t(g.width) * size_t(g.height))
        return out;
    const std::vector<float> wx = boxWeights(g.width, nx), wy = boxWeights(g.height, ny);
    const float area = float(double(g.width) / nx * double(g.height) / ny);
    for (int by = 0; by < ny; ++by)
        for (int bx = 0; bx < nx; ++bx) {
            double sum = 0;
            for (int y = 0; y < g.height; ++y) {
                const float wyv = wy[size_t(by) * size_t(g.height) + size_t(y)];
                if (wyv == 0.f) continue;
                for (int x = 0; x < g.width; ++x)
                    sum += double(wyv) * wx[size_t(bx) * size_t(g.width) + size_t(x)] *
                           g.ink[size_t(y) * size_t(g.width) + size_t(x)];
            }
            out[size_t(by) * size_t(nx) + size_t(bx)] = float(sum / area);
        }
    return out;
}

QStringList halfWidthLineSet() {
    QStringList chars;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (c != u'?') chars.append(QString(QChar(c)));
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
        chars.append(QString(QChar(c)));
    return keepEncodable(chars, 1);
}

QStringList fullWidthLineSet() {
    static constexpr char16_t kLines[] =
        u"／＼｜＿￣ー－（）「」＜＞∧∨⊂⊃∩∪ノヽミ彡〃、。・：…＝─│┌┐└┘├┤┬┴┼"
        u"≡＋×〈〉『』【】［］｛｝，．；‥○●◎□■△▲▽▼◇◆☆★〇一二三人入八了丁厂匚冂凵"
        u"乂从个亠冖宀丶乙＾｀´¨゛゜∠⊥⌒∈∋∀∃′″※々〆ヾゝゞヘへくつしソンシツレイトハ━┃";
    return keepEncodable(characters(kLines), 2);
}

void ShapeChoice::Table::add(const QByteArray& b, const std::vector<float>& v) {
    dims = int(v.size());
    rows.insert(rows.end(), v.begin(), v.end());
    float sq = 0;
    for (float x : v)
        sq += x * x;
    norm.push_back(sq);
    ++size;
    bytes.insert(bytes.end(), b.begin(), b.end());
}

void ShapeChoice::Table::seal() {
    // Padded to whole lanes with candidates that never win.
    const size_t n = norm.size(), padded = (n + kLanes - 1) / kLanes * kLanes;
    ink.assign(size_t(dims) * padded, 0.f);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < size_t(dims); ++i)
            ink[i * padded + k] = rows[k * size_t(dims) + i];
    norm.resize(padded, 1e30f);
    rows = {};
}

using Lane = float __attribute__((vector_size(ShapeChoice::kLanes * sizeof(float))));
using LaneIndex = int __attribute__((vector_size(ShapeChoice::kLanes * sizeof(int))));

// |v - t|^2 - |t|^2 for a lane of candidates at once, the lane kept in registers; each place of
// the lane keeps its own best, and the places are compared once at the end. Eight lanes where
// the processor has them (the sums are the same in either build).
__attribute__((target_clones("avx2", "default"))) std::pair<int, float>
ShapeChoice::Table::nearest(const float* t, float tNorm) const {
    const int n = int(norm.size());
    if (n == 0) return {-1, std::numeric_limits<float>::max()};
    float twice[kFullBlocksX * kBlocksY];
    for (int i = 0; i < dims; ++i)
        twice[i] = 2 * t[i];
    Lane bestScore;
    LaneIndex bestIndex, index;
    for (int k = 0; k < kLanes; ++k) {
        bestScore[k] = std::numeric_limits<float>::max();
        bestIndex[k] = -1;
        index[k] = k;
    }
    for (int base = 0; base < n; base += kLanes, index += kLanes) {
        Lane score;
        std::memcpy(&score, norm.data() + base, sizeof score);
        const float* v = ink.data() + size_t(base);
        for (int i = 0; i < dims; ++i) {
            Lane x;
            std::memcpy(&x, v + size_t(i) * size_t(n), sizeof x);
            score -= twice[i] * x;
        }
        // Strictly less: a place keeps its first candidate of equal score.
        const LaneIndex better = score < bestScore;
        bestScore = better ? score : bestScore;
        bestIndex = better ? index : bestIndex;
    }
    int best = bestIndex[0];
    float low = bestScore[0];
    for (int k = 1; k < kLanes; ++k)
        if (bestScore[k] < low || (bestScore[k] == low && bestIndex[k] < best)) {
            low = bestScore[k];
            best = bestIndex[k];
        }
    return {best, low + tNorm};
}

ShapeChoice::ShapeChoice(bool zen, std::vector<Shape> whole, std::vector<Shape> halves,
                         QByteArray palette,
                         std::vector<std::optional<std::vector<float>>> paletteInk)
    : m_zen(zen), m_nx(zen ? kFullBlocksX : kHalfBlocksX), m_u(zen ? 2 : 1),
      m_palette(std::move(palette)) {
    const auto mean = [](const std::vector<float>& v) {
        float s = 0;
        for (float x : v)
            s += x;
        return v.empty() ? 0.f : s / float(v.size());
    };
    float darkest = 0;
    for (const Shape& s : whole) {
        m_whole.add(s.bytes, s.ink);
        darkest = std::max(darkest, mean(s.ink));
    }
    for (const Shape& s : halves) {
        m_halves.add(s.bytes, s.ink);
        darkest = std::max(darkest, mean(s.ink));
    }
    m_whole.seal();
    m_halves.seal();
    for (auto& ink : paletteInk) {
        m_paletteInk.push_back(ink ? std::move(*ink) : std::vector<float>());
        m_paletteMean.push_back(mean(m_paletteInk.back()));
        darkest = std::max(darkest, m_paletteMean.back());
    }
    // Tone places over the units the font has, darkest first by measured ink; ties keep the
    // palette's order, so a palette already in that order maps as in tone mode.
    std::vector<int> drawn(m_paletteMean.size());
    std::iota(drawn.begin(), drawn.end(), 0);
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                               [&](int k) { return m_paletteInk[size_t(k)].empty(); }),
                drawn.end());
    std::stable_sort(drawn.begin(), drawn.end(), [&](int a, int b) {
        return m_paletteMean[size_t(a)] > m_paletteMean[size_t(b)];
    });
    if (!drawn.empty())
        for (size_t k = 0; k < m_paletteInk.size(); ++k)
            m_byDarkness.push_back(drawn[k * drawn.size() / m_paletteInk.size()]);
    // A font without ink at all (nothing drawn) still gives a usable scale.
    m_fullInk = darkest > 0 ? darkest : 1.f;
}

float ShapeChoice::bestShape(const float* target, float tNorm, char* out) const {
    const auto [k, dist] = m_whole.nearest(target, tNorm);
    float best = k >= 0 ? dist : std::numeric_limits<float>::max();
    if (k >= 0) std::memcpy(out, m_whole.bytes.data() + size_t(k) * size_t(m_u), size_t(m_u));
    if (!m_zen || m_halves.count() == 0) return best;
    // A pair's error is its halves' errors: each half is matched on its own.
    float side[2][kHalfBlocksX * kBlocksY];
    float sideNorm[2] = {0, 0};
    for (int y = 0; y < kBlocksY; ++y)
        for (int x = 0; x < kFullBlocksX; ++x) {
            const float v = target[y * kFullBlocksX + x];
            const int s = x / kHalfBlocksX;
            side[s][y * kHalfBlocksX + x % kHalfBlocksX] = v;
            sideNorm[s] += v * v;
        }
    const auto [left, dl] = m_halves.nearest(side[0], sideNorm[0]);
    const auto [right, dr] = m_halves.nearest(side[1], sideNorm[1]);
    if (dl + dr < best) {
        best = dl + dr;
        out[0] = m_halves.bytes[size_t(left)];
        out[1] = m_halves.bytes[size_t(right)];
    }
    return best;
}

void ShapeChoice::choose(ConvertMode mode, int toneUnit, const float* target, char* out) const {
    const int dims = m_nx * kBlocksY;
    float sum = 0, tNorm = 0;
    for (int i = 0; i < dims; ++i) {
        sum += target[i];
        tNorm += target[i] * target[i];
    }
    const float mean = sum / float(dims);
    const float spread = std::sqrt(std::max(0.f, tNorm / float(dims) - mean * mean));

    if (mode == ConvertMode::Trace) {
        if (spread > kTraceFlat * m_fullInk || m_paletteInk.empty()) {
            float strokes[kFullBlocksX * kBlocksY];
            float sNorm = 0;
            for (int i = 0; i < dims; ++i) {
                strokes[i] = target[i] * kTraceGain;
                sNorm += strokes[i] * strokes[i];
            }
            if (bestShape(strokes, sNorm, out) < std::numeric_limits<float>::max()) return;
        } else {
            // Nearest measured darkness among the palette units the font has.
            int nearest = -1;
            float gap = std::numeric_limits<float>::max();
            for (size_t k = 0; k < m_paletteInk.size(); ++k) {
                if (m_paletteInk[k].empty()) continue;
                const float d = std::abs(m_paletteMean[k] - mean);
                if (d < gap) gap = d, nearest = int(k);
            }
            if (nearest >= 0) {
                std::memcpy(out, m_palette.constData() + qsizetype(nearest) * m_u, size_t(m_u));
                return;
            }
            if (bestShape(target, tNorm, out) < std::numeric_limits<float>::max()) return;
        }
    }
    if (!m_byDarkness.empty()) toneUnit = m_byDarkness[size_t(toneUnit)];
    std::memcpy(out, m_palette.constData() + qsizetype(toneUnit) * m_u, size_t(m_u));
    if (mode != ConvertMode::Mix || spread <= kMixEdge * m_fullInk) return;
    // The tone unit's own error; a unit the font cannot draw counts as blank.
    float toneError = tNorm;
    if (size_t(toneUnit) < m_paletteInk.size() && !m_paletteInk[size_t(toneUnit)].empty()) {
        const std::vector<float>& p = m_paletteInk[size_t(toneUnit)];
        toneError = 0;
        for (int i = 0; i < dims; ++i)
            toneError += (p[size_t(i)] - target[i]) * (p[size_t(i)] - target[i]);
    }
    char shape[2];
    if (bestShape(target, tNorm, shape) < kMixKeep * toneError)
        std::memcpy(out, shape, size_t(m_u));
}

GlyphShapes::GlyphShapes(GlyphPort port) : m_port(std::move(port)) {}

const std::optional<std::vector<float>>& GlyphShapes::inkOf(const QString& fontName, int fontSize,
                                                            const QString& text, bool full) {
    const auto key = std::tuple(fontName, fontSize, text);
    auto it = m_drawn.find(key);
    if (it != m_drawn.end()) return it->second;
    std::optional<std::vector<float>> ink;
    if (const std::optional<GlyphBitmap> g = m_port(fontName, fontSize, text))
        ink = reduceInk(*g, full ? kFullBlocksX : kHalfBlocksX, kBlocksY);
    return m_drawn.emplace(key, std::move(ink)).first->second;
}

// A palette unit's ink: one full-width character, or two half-width ones side by side (6 by 6),
// or one half-width character (3 by 6). nullopt when the font lacks a character of it, or the
// bytes are not the characters they stand for.
std::optional<std::vector<float>> GlyphShapes::unitInk(const QString& fontName, int fontSize,
                                                       const QByteArray& unit) {
    const QString text = fromCodePage(unit);
    if (toCodePage(text) != unit) return std::nullopt;
    if (unit.size() == 1 || (unit.size() == 2 && text.size() == 1))
        return inkOf(fontName, fontSize, text, unit.size() == 2);
    const QStringList chars = characters(text);
    if (chars.size() != 2) return std::nullopt;
    const auto& left = inkOf(fontName, fontSize, chars[0], false);
    const auto& right = inkOf(fontName, fontSize, chars[1], false);
    if (!left || !right) return std::nullopt;
    std::vector<float> ink(size_t(kFullBlocksX) * kBlocksY);
    for (int y = 0; y < kBlocksY; ++y)
        for (int x = 0; x < kHalfBlocksX; ++x) {
            ink[size_t(y * kFullBlocksX + x)] = (*left)[size_t(y * kHalfBlocksX + x)];
            ink[size_t(y * kFullBlocksX + kHalfBlocksX + x)] =
                (*right)[size_t(y * kHalfBlocksX + x)];
        }
    return ink;
}

std::shared_ptr<const ShapeChoice> GlyphShapes::choiceFor(const QString& fontName, int fontSize,
                                                          bool zen, const QByteArray& palette) {
    std::lock_guard lock(m_mutex);
    for (const Built& b : m_built)
        if (b.fontName == fontName && b.fontSize == fontSize && b.zen == zen &&
            b.palette == palette)
            return b.choice;
    const int u = zen ? 2 : 1;
    std::vector<std::optional<std::vector<float>>> paletteInk;
    QStringList halfChars, fullChars;
    for (qsizetype at = 0; at + u <= palette.size(); at += u) {
        const QByteArray unit = palette.mid(at, u);
        paletteInk.push_back(unitInk(fontName, fontSize, unit));
        if (!paletteInk.back()) continue;
        // The palette's own characters are candidates too, first, so ties go to them.
        for (const QString& c : characters(fromCodePage(unit)))
            (toCodePage(c).size() == 1 ? halfChars : fullChars).append(c);
    }
    halfChars += halfWidthLineSet();
    if (zen) fullChars += fullWidthLineSet();
    halfChars.removeDuplicates();
    fullChars.removeDuplicates();

    std::vector<ShapeChoice::Shape> whole, halves;
    for (const QString& c : zen ? fullChars : halfChars)
        if (const auto& ink = inkOf(fontName, fontSize, c, zen))
            whole.push_back({toCodePage(c), *ink});
    if (zen)
        for (const QString& c : halfChars)
            if (const auto& ink = inkOf(fontName, fontSize, c, false))
                halves.push_back({toCodePage(c), *ink});
    auto choice = std::make_shared<const ShapeChoice>(zen, std::move(whole), std::move(halves),
                                                      palette, std::move(paletteInk));
    // A handful of palettes per session: edits in the palette boxes make new ones.
    if (m_built.size() >= 8) m_built.erase(m_built.begin());
    m_built.push_back({fontName, fontSize, zen, palette, choice});
    return choice;
}

} // namespace zumbrel::engine
