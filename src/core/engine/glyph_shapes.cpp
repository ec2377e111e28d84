#include "engine/glyph_shapes.h"

#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/photo_mix.h"
#include "engine/stroke_trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace zumbrel::engine {

namespace {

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

QStringList fullWidthLineSet() {
    static constexpr char16_t kLines[] =
        u"／＼｜＿￣ー－（）「」＜＞∧∨⊂⊃∩∪ノヽミ彡〃、。・：…＝─│┌┐└┘├┤┬┴┼"
        u"≡＋×〈〉『』【】［］｛｝，．；‥○●◎□■△▲▽▼◇◆☆★〇一二三人入八了丁厂匚冂凵"
        u"乂从个亠冖宀丶乙＾｀´¨゛゜∠⊥⌒∈∋∀∃′″※々〆ヾゝゞヘへくつしソンシツレイトハ━┃";
    return keepEncodable(characters(kLines), 2);
}

ShapeChoice::ShapeChoice(bool zen, QByteArray palette, std::vector<std::optional<float>> paletteInk,
                         std::shared_ptr<const StrokeSet> strokes,
                         std::shared_ptr<const MixSet> mix)
    : m_zen(zen), m_palette(std::move(palette)), m_paletteInk(std::move(paletteInk)),
      m_strokes(strokes ? std::move(strokes) : std::make_shared<const StrokeSet>()),
      m_mix(mix ? std::move(mix) : std::make_shared<const MixSet>()) {
    float darkest = m_mix->darkest;
    for (const auto& ink : m_paletteInk)
        if (ink) darkest = std::max(darkest, *ink);
    // Tone places over the units the font has, darkest first by measured ink; ties keep the
    // palette's order, so a palette already in that order maps as in tone mode.
    std::vector<int> drawn(m_paletteInk.size());
    std::iota(drawn.begin(), drawn.end(), 0);
    drawn.erase(
        std::remove_if(drawn.begin(), drawn.end(), [&](int k) { return !m_paletteInk[size_t(k)]; }),
        drawn.end());
    std::stable_sort(drawn.begin(), drawn.end(), [&](int a, int b) {
        return *m_paletteInk[size_t(a)] > *m_paletteInk[size_t(b)];
    });
    if (!drawn.empty())
        for (size_t k = 0; k < m_paletteInk.size(); ++k)
            m_byDarkness.push_back(drawn[k * drawn.size() / m_paletteInk.size()]);
    // A font without ink at all (nothing drawn) still gives a usable scale.
    m_fullInk = darkest > 0 ? darkest : 1.f;
}

int ShapeChoice::fillUnit(int toneUnit) const {
    return m_byDarkness.empty() ? toneUnit : m_byDarkness[size_t(toneUnit)];
}

float ShapeChoice::unitDarkness(int unit) const {
    if (size_t(unit) >= m_paletteInk.size() || !m_paletteInk[size_t(unit)]) return 1;
    return *m_paletteInk[size_t(unit)] / m_fullInk;
}

GlyphShapes::GlyphShapes(GlyphPort port) : m_port(std::move(port)) {}

struct GlyphShapes::Drawn {
    GlyphBitmap bitmap;
    float mean = 0;       // ink over the glyph
    StrokeMeasure stroke; // as trace sees it
};

const GlyphShapes::Drawn* GlyphShapes::drawn(const QString& fontName, int points,
                                             const QString& text, bool full) {
    const auto key = std::tuple(fontName, points, text);
    auto it = m_drawn.find(key);
    if (it != m_drawn.end()) return it->second.get();
    std::shared_ptr<Drawn> d;
    if (const std::optional<GlyphBitmap> g = m_port(fontName, points, text)) {
        d = std::make_shared<Drawn>();
        d->stroke = measureGlyph(*g, full ? kFullBlocksX : kHalfBlocksX);
        // The mean on a fixed grid keeps the fills' darkness order whatever the font's size.
        d->mean = measureMixGlyph({}, *g, full ? 12 : 6, 12).mean;
        d->bitmap = *g;
    }
    return m_drawn.emplace(key, std::move(d)).first->second.get();
}

// A palette unit's mean ink: one full-width character, one half-width one, or two half-width
// ones side by side. nullopt when the font lacks a character of it, or the bytes are not the
// characters they stand for.
std::optional<float> GlyphShapes::unitInk(const QString& fontName, int points,
                                          const QByteArray& unit) {
    const QString text = fromCodePage(unit);
    if (toCodePage(text) != unit) return std::nullopt;
    if (unit.size() == 1 || (unit.size() == 2 && text.size() == 1)) {
        const Drawn* d = drawn(fontName, points, text, unit.size() == 2);
        return d ? std::optional(d->mean) : std::nullopt;
    }
    const QStringList chars = characters(text);
    if (chars.size() != 2) return std::nullopt;
    const Drawn* left = drawn(fontName, points, chars[0], false);
    const Drawn* right = drawn(fontName, points, chars[1], false);
    if (!left || !right) return std::nullopt;
    return (left->mean + right->mean) / 2;
}

std::shared_ptr<const ShapeChoice> GlyphShapes::choiceFor(const QString& fontName, int fontSize,
                                                          bool zen, const QByteArray& palette) {
    const int points = std::clamp(fontSize, kMinInkPoints, kMaxInkPoints);
    std::lock_guard lock(m_mutex);
    for (const Built& b : m_built)
        if (b.fontName == fontName && b.points == points && b.zen == zen && b.palette == palette)
            return b.choice;
    const int u = zen ? 2 : 1;
    std::vector<std::optional<float>> paletteInk;
    QStringList halfChars, fullChars;
    for (qsizetype at = 0; at + u <= palette.size(); at += u) {
        const QByteArray unit = palette.mid(at, u);
        paletteInk.push_back(unitInk(fontName, points, unit));
        if (!paletteInk.back()) continue;
        // The palette's own characters are candidates too, first, so ties go to them.
        for (const QString& c : characters(fromCodePage(unit)))
            (toCodePage(c).size() == 1 ? halfChars : fullChars).append(c);
    }
    halfChars += mixHalfWidthSet();
    if (zen) fullChars += fullWidthLineSet();
    halfChars.removeDuplicates();
    fullChars.removeDuplicates();

    // Mixed mode's characters: the cell's own width, and in full-width cells halves of pairs.
    // Its bins are the pixels of a half-width glyph as the view draws it.
    auto mix = std::make_shared<MixSet>();
    mix->darkest = 0;
    if (const Drawn* d = drawn(fontName, points, QStringLiteral("0"), false))
        std::tie(mix->binsX, mix->binsY) = mixBinsFor(d->bitmap.width, d->bitmap.height);
    // Only full-width cells are read on blocks: their own characters on 4 across, pairs' halves
    // on 2.
    const auto addMix = [&](std::vector<MixGlyph>& to, const QString& c, bool full) {
        if (const Drawn* d = drawn(fontName, points, c, full)) {
            to.push_back(measureMixGlyph(toCodePage(c), d->bitmap, mix->binsX * (full ? 2 : 1),
                                         mix->binsY,
                                         zen ? (full ? kBlocksAcross : kBlocksAcross / 2) : 0));
            mix->darkest = std::max(mix->darkest, d->mean);
        }
    };
    for (const QString& c : zen ? fullChars : halfChars)
        addMix(mix->whole, c, zen);
    if (zen)
        for (const QString& c : halfChars)
            addMix(mix->halves, c, false);
    if (mix->darkest <= 0) mix->darkest = 1;
    // Trace's strokes: the built-in vocabularies, as far as the code page and the font hold them
    // (a glyph drawn without ink, as IPAGothic draws '￣', is no stroke).
    auto strokes = std::make_shared<StrokeSet>();
    const auto addStrokes = [&](std::vector<StrokeGlyph>& to, const QStringList& chars, bool full) {
        for (const QString& c : keepEncodable(chars, full ? 2 : 1))
            if (const Drawn* d = drawn(fontName, kMeasurePoints, c, full); d && d->stroke.mass > 0)
                to.push_back({toCodePage(c), d->stroke});
    };
    addStrokes(strokes->half, halfWidthStrokes(), false);
    if (zen)
        addStrokes(strokes->full, fullWidthStrokes(), true);
    else // half-width text only: diagonals over two cells
        addStrokes(strokes->wide, wideDiagonalStrokes(), true);
    auto choice = std::make_shared<const ShapeChoice>(zen, palette, std::move(paletteInk),
                                                      std::move(strokes), std::move(mix));
    // A handful of palettes per session: edits in the palette boxes make new ones.
    if (m_built.size() >= 8) m_built.erase(m_built.begin());
    m_built.push_back({fontName, points, zen, palette, choice});
    return choice;
}

} // namespace zumbrel::engine
