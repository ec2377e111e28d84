#include "engine/glyph_shapes.h"

#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/stroke_trace.h"

#if defined(__x86_64__) || defined(__i386__)
#define ZUMBREL_X86 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace zumbrel::engine {

namespace {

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
    ++size;
    bytes.insert(bytes.end(), b.begin(), b.end());
}

namespace {

// Ink and targets are matched in whole steps: integer sums are the same on every processor, and
// twice as many fit a vector. A target reaches at most kMaxInk (strokes weigh 1.5 times a cell's
// ink), so a squared length of 36 sub-blocks stays well inside 32 bits.
constexpr int kInkScale = 2048;
constexpr float kMaxInk = 2.f;
// Pads the last lane: never the nearest.
constexpr std::int32_t kNeverNearest = std::numeric_limits<std::int32_t>::max() / 2;

std::int16_t inkSteps(float ink) {
    return std::int16_t(std::clamp(ink, 0.f, kMaxInk) * kInkScale + 0.5f);
}

// Each place of a lane keeps its best score and candidate; score = |v|^2 - 2 v.t, which orders
// candidates as |v - t|^2 does. The plain path runs everywhere; the vector paths give the same
// scores, as whole numbers.
void searchLanesPlain(const std::int16_t* ink, const std::int32_t* norm, int lanes, int pairs,
                      const std::int32_t* target, std::int32_t* bestScore,
                      std::int32_t* bestIndex) {
    for (int place = 0; place < ShapeChoice::kLanes; ++place) {
        bestScore[place] = std::numeric_limits<std::int32_t>::max();
        bestIndex[place] = -1;
    }
    for (int lane = 0; lane < lanes; ++lane) {
        const std::int16_t* v = ink + size_t(lane) * size_t(pairs) * 2 * ShapeChoice::kLanes;
        for (int place = 0; place < ShapeChoice::kLanes; ++place) {
            std::int32_t dot = 0;
            for (int p = 0; p < pairs; ++p) {
                const std::int16_t a = std::int16_t(std::uint16_t(std::uint32_t(target[p])));
                const std::int16_t b = std::int16_t(std::uint16_t(std::uint32_t(target[p]) >> 16));
                const std::int16_t* pair = v + size_t(p) * 2 * ShapeChoice::kLanes + place * 2;
                dot += std::int32_t(pair[0]) * a + std::int32_t(pair[1]) * b;
            }
            const std::int32_t score =
                std::int32_t(std::uint32_t(norm[lane * ShapeChoice::kLanes + place]) -
                             (std::uint32_t(dot) << 1));
            if (score < bestScore[place]) {
                bestScore[place] = score;
                bestIndex[place] = lane * ShapeChoice::kLanes + place;
            }
        }
    }
}

#ifdef ZUMBREL_X86
// SSE2 takes a lane as two halves of four.
void searchLanesSse2(const std::int16_t* ink, const std::int32_t* norm, int lanes, int pairs,
                     const std::int32_t* target, std::int32_t* bestScore, std::int32_t* bestIndex) {
    for (int half = 0; half < 2; ++half) {
        __m128i best = _mm_set1_epi32(std::numeric_limits<std::int32_t>::max());
        __m128i bestAt = _mm_set1_epi32(-1);
        __m128i at = _mm_setr_epi32(4 * half, 4 * half + 1, 4 * half + 2, 4 * half + 3);
        const __m128i step = _mm_set1_epi32(ShapeChoice::kLanes);
        for (int lane = 0; lane < lanes; ++lane, at = _mm_add_epi32(at, step)) {
            const std::int16_t* v = ink + size_t(lane) * size_t(pairs) * 16 + 8 * half;
            __m128i dot = _mm_setzero_si128();
            for (int p = 0; p < pairs; ++p)
                dot = _mm_add_epi32(
                    dot,
                    _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * p)),
                                   _mm_set1_epi32(target[p])));
            const __m128i score = _mm_sub_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(norm + lane * 8 + 4 * half)),
                _mm_slli_epi32(dot, 1));
            const __m128i better = _mm_cmplt_epi32(score, best);
            best = _mm_or_si128(_mm_and_si128(better, score), _mm_andnot_si128(better, best));
            bestAt = _mm_or_si128(_mm_and_si128(better, at), _mm_andnot_si128(better, bestAt));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bestScore + 4 * half), best);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bestIndex + 4 * half), bestAt);
    }
}

__attribute__((target("avx2"))) void
searchLanesAvx2(const std::int16_t* ink, const std::int32_t* norm, int lanes, int pairs,
                const std::int32_t* target, std::int32_t* bestScore, std::int32_t* bestIndex) {
    __m256i best = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::max());
    __m256i bestAt = _mm256_set1_epi32(-1);
    __m256i at = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i step = _mm256_set1_epi32(ShapeChoice::kLanes);
    for (int lane = 0; lane < lanes; ++lane, at = _mm256_add_epi32(at, step)) {
        const std::int16_t* v = ink + size_t(lane) * size_t(pairs) * 16;
        __m256i dot = _mm256_setzero_si256();
        for (int p = 0; p < pairs; ++p)
            dot = _mm256_add_epi32(
                dot,
                _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 16 * p)),
                                  _mm256_set1_epi32(target[p])));
        const __m256i score =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(norm + lane * 8)),
                             _mm256_slli_epi32(dot, 1));
        const __m256i better = _mm256_cmpgt_epi32(best, score);
        best = _mm256_blendv_epi8(best, score, better);
        bestAt = _mm256_blendv_epi8(bestAt, at, better);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bestScore), best);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bestIndex), bestAt);
}
#endif

using SearchLanes = void (*)(const std::int16_t*, const std::int32_t*, int, int,
                             const std::int32_t*, std::int32_t*, std::int32_t*);

std::atomic<ShapeSearch> g_forcedSearch = ShapeSearch::Best;

bool supported(ShapeSearch path) {
    switch (path) {
    case ShapeSearch::Plain:
    case ShapeSearch::Best:
        return true;
#ifdef ZUMBREL_X86
    case ShapeSearch::Sse2:
        return true;
    case ShapeSearch::Avx2:
        return __builtin_cpu_supports("avx2");
#else
    default:
        return false;
#endif
    }
    return false;
}

SearchLanes searchLanes() {
    ShapeSearch path = g_forcedSearch.load(std::memory_order_relaxed);
    if (path == ShapeSearch::Best) {
        static const ShapeSearch best = supported(ShapeSearch::Avx2)   ? ShapeSearch::Avx2
                                        : supported(ShapeSearch::Sse2) ? ShapeSearch::Sse2
                                                                       : ShapeSearch::Plain;
        path = best;
    }
    switch (path) {
#ifdef ZUMBREL_X86
    case ShapeSearch::Avx2:
        return searchLanesAvx2;
    case ShapeSearch::Sse2:
        return searchLanesSse2;
#endif
    default:
        return searchLanesPlain;
    }
}

} // namespace

bool useShapeSearch(ShapeSearch path) {
    if (!supported(path)) return false;
    g_forcedSearch.store(path, std::memory_order_relaxed);
    return true;
}

void ShapeChoice::Table::seal() {
    // Padded to whole lanes with candidates that never win.
    const int n = size, lanes = (n + kLanes - 1) / kLanes, pairs = dims / 2;
    ink.assign(size_t(lanes) * size_t(pairs) * 2 * kLanes, 0);
    norm.assign(size_t(lanes) * kLanes, kNeverNearest);
    for (int k = 0; k < n; ++k) {
        std::int32_t sq = 0;
        for (int i = 0; i < dims; ++i) {
            const std::int16_t q = inkSteps(rows[size_t(k) * size_t(dims) + size_t(i)]);
            sq += std::int32_t(q) * q;
            const size_t lane = size_t(k / kLanes), place = size_t(k % kLanes);
            ink[(lane * size_t(pairs) + size_t(i / 2)) * 2 * kLanes + place * 2 + size_t(i % 2)] =
                q;
        }
        norm[size_t(k)] = sq;
    }
    rows = {};
}

std::pair<int, float> ShapeChoice::Table::nearest(const float* t) const {
    const int lanes = int(norm.size()) / kLanes, pairs = dims / 2;
    if (lanes == 0) return {-1, std::numeric_limits<float>::max()};
    // Each pair of target values packed as the two halves of one 32-bit word.
    std::int32_t target[kFullBlocksX * kBlocksY / 2];
    std::int64_t tNorm = 0;
    for (int p = 0; p < pairs; ++p) {
        const std::int16_t a = inkSteps(t[2 * p]), b = inkSteps(t[2 * p + 1]);
        target[p] =
            std::int32_t(std::uint32_t(std::uint16_t(a)) | std::uint32_t(std::uint16_t(b)) << 16);
        tNorm += std::int64_t(a) * a + std::int64_t(b) * b;
    }
    std::int32_t bestScore[kLanes], bestIndex[kLanes];
    searchLanes()(ink.data(), norm.data(), lanes, pairs, target, bestScore, bestIndex);
    int best = bestIndex[0];
    std::int32_t low = bestScore[0];
    for (int k = 1; k < kLanes; ++k)
        if (bestScore[k] < low || (bestScore[k] == low && bestIndex[k] < best)) {
            low = bestScore[k];
            best = bestIndex[k];
        }
    const double steps = double(kInkScale) * kInkScale;
    return {best, float((double(low) + double(tNorm)) / steps)};
}

ShapeChoice::ShapeChoice(bool zen, std::vector<Shape> whole, std::vector<Shape> halves,
                         QByteArray palette,
                         std::vector<std::optional<std::vector<float>>> paletteInk,
                         std::shared_ptr<const StrokeSet> strokes)
    : m_zen(zen), m_nx(zen ? kFullBlocksX : kHalfBlocksX), m_u(zen ? 2 : 1),
      m_palette(std::move(palette)),
      m_strokes(strokes ? std::move(strokes) : std::make_shared<const StrokeSet>()) {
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

float ShapeChoice::nearestShape(const float* target, char* out) const {
    const auto [k, dist] = m_whole.nearest(target);
    float best = k >= 0 ? dist : std::numeric_limits<float>::max();
    if (k >= 0) std::memcpy(out, m_whole.bytes.data() + size_t(k) * size_t(m_u), size_t(m_u));
    if (!m_zen || m_halves.count() == 0) return best;
    // A pair's error is its halves' errors: each half is matched on its own.
    float side[2][kHalfBlocksX * kBlocksY];
    for (int y = 0; y < kBlocksY; ++y)
        for (int x = 0; x < kFullBlocksX; ++x)
            side[x / kHalfBlocksX][y * kHalfBlocksX + x % kHalfBlocksX] =
                target[y * kFullBlocksX + x];
    const auto [left, dl] = m_halves.nearest(side[0]);
    const auto [right, dr] = m_halves.nearest(side[1]);
    if (dl + dr < best) {
        best = dl + dr;
        out[0] = m_halves.bytes[size_t(left)];
        out[1] = m_halves.bytes[size_t(right)];
    }
    return best;
}

int ShapeChoice::fillUnit(int toneUnit) const {
    return m_byDarkness.empty() ? toneUnit : m_byDarkness[size_t(toneUnit)];
}

float ShapeChoice::unitDarkness(int unit) const {
    if (size_t(unit) >= m_paletteInk.size() || m_paletteInk[size_t(unit)].empty()) return 1;
    return m_paletteMean[size_t(unit)] / m_fullInk;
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

    toneUnit = fillUnit(toneUnit);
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
    if (nearestShape(target, shape) < kMixKeep * toneError) std::memcpy(out, shape, size_t(m_u));
}

GlyphShapes::GlyphShapes(GlyphPort port) : m_port(std::move(port)) {}

struct GlyphShapes::Drawn {
    std::vector<float> ink;
    StrokeMeasure stroke;
};

const GlyphShapes::Drawn* GlyphShapes::drawn(const QString& fontName, const QString& text,
                                             bool full) {
    const auto key = std::tuple(fontName, text);
    auto it = m_drawn.find(key);
    if (it != m_drawn.end()) return it->second.get();
    std::shared_ptr<Drawn> d;
    if (const std::optional<GlyphBitmap> g = m_port(fontName, kMeasurePoints, text)) {
        const int nx = full ? kFullBlocksX : kHalfBlocksX;
        d = std::make_shared<Drawn>(Drawn{reduceInk(*g, nx, kBlocksY), measureGlyph(*g, nx)});
    }
    return m_drawn.emplace(key, std::move(d)).first->second.get();
}

// A palette unit's ink: one full-width character, or two half-width ones side by side (6 by 6),
// or one half-width character (3 by 6). nullopt when the font lacks a character of it, or the
// bytes are not the characters they stand for.
std::optional<std::vector<float>> GlyphShapes::unitInk(const QString& fontName,
                                                       const QByteArray& unit) {
    const QString text = fromCodePage(unit);
    if (toCodePage(text) != unit) return std::nullopt;
    if (unit.size() == 1 || (unit.size() == 2 && text.size() == 1)) {
        const Drawn* d = drawn(fontName, text, unit.size() == 2);
        return d ? std::optional(d->ink) : std::nullopt;
    }
    const QStringList chars = characters(text);
    if (chars.size() != 2) return std::nullopt;
    const Drawn* left = drawn(fontName, chars[0], false);
    const Drawn* right = drawn(fontName, chars[1], false);
    if (!left || !right) return std::nullopt;
    std::vector<float> ink(size_t(kFullBlocksX) * kBlocksY);
    for (int y = 0; y < kBlocksY; ++y)
        for (int x = 0; x < kHalfBlocksX; ++x) {
            ink[size_t(y * kFullBlocksX + x)] = left->ink[size_t(y * kHalfBlocksX + x)];
            ink[size_t(y * kFullBlocksX + kHalfBlocksX + x)] =
                right->ink[size_t(y * kHalfBlocksX + x)];
        }
    return ink;
}

std::shared_ptr<const ShapeChoice> GlyphShapes::choiceFor(const QString& fontName, bool zen,
                                                          const QByteArray& palette) {
    std::lock_guard lock(m_mutex);
    for (const Built& b : m_built)
        if (b.fontName == fontName && b.zen == zen && b.palette == palette) return b.choice;
    const int u = zen ? 2 : 1;
    std::vector<std::optional<std::vector<float>>> paletteInk;
    QStringList halfChars, fullChars;
    for (qsizetype at = 0; at + u <= palette.size(); at += u) {
        const QByteArray unit = palette.mid(at, u);
        paletteInk.push_back(unitInk(fontName, unit));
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
        if (const Drawn* d = drawn(fontName, c, zen)) whole.push_back({toCodePage(c), d->ink});
    if (zen)
        for (const QString& c : halfChars)
            if (const Drawn* d = drawn(fontName, c, false))
                halves.push_back({toCodePage(c), d->ink});
    // Trace's strokes: the built-in vocabularies, as far as the code page and the font hold them
    // (a glyph drawn without ink, as IPAGothic draws '￣', is no stroke).
    auto strokes = std::make_shared<StrokeSet>();
    for (const QString& c : keepEncodable(halfWidthStrokes(), 1))
        if (const Drawn* d = drawn(fontName, c, false); d && d->stroke.mass > 0)
            strokes->half.push_back({toCodePage(c), d->stroke});
    if (zen)
        for (const QString& c : keepEncodable(fullWidthStrokes(), 2))
            if (const Drawn* d = drawn(fontName, c, true); d && d->stroke.mass > 0)
                strokes->full.push_back({toCodePage(c), d->stroke});
    auto choice =
        std::make_shared<const ShapeChoice>(zen, std::move(whole), std::move(halves), palette,
                                            std::move(paletteInk), std::move(strokes));
    // A handful of palettes per session: edits in the palette boxes make new ones.
    if (m_built.size() >= 8) m_built.erase(m_built.begin());
    m_built.push_back({fontName, zen, palette, choice});
    return choice;
}

} // namespace zumbrel::engine
