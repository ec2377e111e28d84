#include "engine/text_convert.h"

#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/photo_mix.h"
#include "engine/reduced_levels.h"
#include "engine/rounding.h"
#include "engine/stroke_trace.h"
#include "engine/tone_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace zumbrel::engine {

namespace {

// Adds the level of every pixel of one stored row to acc. The channel choice is a template
// argument so that the division by the channel count becomes a multiplication the compiler can
// vectorise; this loop is where a run spends its time.
template <bool R, bool G, bool B>
void addRowLevels(const unsigned char* __restrict row, int W, quint32* __restrict acc) {
    constexpr unsigned c = unsigned(R) + unsigned(G) + unsigned(B);
    for (int x = 0; x < W; ++x) {
        const unsigned char* px = row + PixelView::kPixelBytes * x;
        const unsigned sum = (B ? px[0] : 0u) + (G ? px[1] : 0u) + (R ? px[2] : 0u);
        acc[x] += sum / c;
    }
}

using RowAdder = void (*)(const unsigned char*, int, quint32*);

// Adds every byte of one stored row to acc: blue, green, red and the spare byte of each pixel, so
// that the loop is one plain widening add the compiler vectorises.
template <typename Sum>
void addRowColors(const unsigned char* __restrict row, int W, Sum* __restrict acc) {
    const int n = W * PixelView::kPixelBytes;
    for (int i = 0; i < n; ++i)
        acc[i] = Sum(acc[i] + row[i]);
}

// Rows a line may add into 16-bit sums: 257 * 255 fits.
constexpr int kRows16 = 65535 / 255;

RowAdder rowAdder(ChannelFlags f) {
    static constexpr std::array<RowAdder, 8> adders = {
        addRowLevels<true, true, true>,   addRowLevels<false, false, true>,
        addRowLevels<false, true, false>, addRowLevels<false, true, true>,
        addRowLevels<true, false, false>, addRowLevels<true, false, true>,
        addRowLevels<true, true, false>,  addRowLevels<true, true, true>};
    return adders[(f.Red ? 4 : 0) | (f.Green ? 2 : 0) | (f.Blue ? 1 : 0)];
}

// Unit index for each cell average a: the tone through the range, the inversion, the palette
// step; every division in double precision as the run defines it.
std::vector<int> unitTable(bool rvFlg, int lo, int hi, int N) {
    const double g = 256.0 / N;
    const double factor = rvFlg ? -1 : 1;
    const double offset = rvFlg ? 255 : 0;
    std::vector<int> k(256);
    for (int a = 0; a < 256; ++a) {
        double t = roundHalfEven(double(a - lo) * 255.0 / double(hi - lo));
        if (t < 0) t = 0;
        if (t > 255) t = 255;
        const double v = factor * t + offset;
        k[a] = int(std::floor(v / g));
    }
    return k;
}

// Columns (e), unit bytes (u), cell width (d) and height (f) of a run.
struct Grid {
    int e, u;
    double d, f;
};
// Trace: a background whose fill unit has at least this share of the darkest unit's ink is an
// area to fill, not paper to draw strokes on.
constexpr float kStrokeGroundInk = 0.3f;

Grid gridOf(int W, const RunParams& p) {
    Grid g;
    g.e = p.zenFlg ? p.textWidth / 2 : p.textWidth;
    g.u = p.zenFlg ? 2 : 1;
    g.d = double(W) / g.e;
    g.f = p.zenFlg ? g.d : 2 * g.d;
    return g;
}

} // namespace

namespace {

// Counted as the run counts them: y grows by repeated addition, tested in single precision.
qint64 lineCount(int H, double f) {
    qint64 lines = 0;
    for (double y = 0; float(y) < H; y += f)
        ++lines;
    return lines;
}

} // namespace

qint64 textSize(int W, int H, const RunParams& p) {
    const Grid g = gridOf(W, p);
    const qsizetype paletteBytes = engine::toCodePage(p.zenFlg ? p.zenTable : p.textTable).size();
    if (W < 1 || H < 1 || g.e < 1 || paletteBytes / g.u < 1 || p.hi <= p.lo) return 0;
    return lineCount(H, g.f) * (qint64(g.e) * g.u + 2) - 2;
}

namespace {

bool feedRows(TextRun& run, const PixelView& view) {
    for (int y = 0; y < view.H; ++y)
        if (!run.addRow(view.row(y))) return false;
    return run.finish();
}

} // namespace

std::optional<QByteArray> convertText(const PixelView& view, const RunParams& p,
                                      const RunHooks& hooks, CellColors* colors) {
    const qint64 size = textSize(view.W, view.H, p);
    if (size > kTextSizeLimit) return std::nullopt;
    QByteArray text;
    // The exact length, known and bounded: no regrowth copies of a large text.
    text.reserve(qsizetype(size));
    bool first = true;
    TextRun run(view.W, view.H, p, hooks, [&](QByteArrayView line) {
        if (!first) text.append("\r\n", 2);
        first = false;
        text.append(line);
        return true;
    });
    if (colors) {
        *colors = CellColors{run.colorColumns(), {}};
        run.sendColors([colors](const unsigned char* rgb, int) {
            colors->appendLine(rgb);
            return true;
        });
    }
    if (run.empty()) return QByteArray();
    if (!feedRows(run, view)) return std::nullopt;
    return text;
}

TextRun::TextRun(int W, int H, const RunParams& p, RunHooks hooks, LineSink sink, ToneChoice tone)
    : m_W(W), m_H(H), m_params(p), m_hooks(std::move(hooks)), m_sink(std::move(sink)),
      m_tone(std::move(tone)) {
    const Grid g = gridOf(W, p);
    m_e = g.e;
    m_u = g.u;
    m_d = g.d;
    m_f = g.f;
    m_P = engine::toCodePage(p.zenFlg ? p.zenTable : p.textTable);
    const int N = int(m_P.size() / m_u);
    // The check refuses these before a run; an empty text keeps a direct caller safe.
    m_empty = W < 1 || H < 1 || m_e < 1 || N < 1 || (!m_tone && p.hi <= p.lo);
    if (m_empty) return;

    m_addRow = rowAdder(effectiveChannels(p.channels));
    // Pixel columns of each cell: floor(x0 + dx) for whole dx below d, x0 = W / e * col.
    m_cellStart.resize(size_t(m_e) + 1);
    for (int col = 0; col < m_e; ++col) {
        m_cellStart[size_t(col)] = int(m_cellColumns.size());
        const double x0 = double(W) / m_e * col;
        for (int dx = 0; dx < m_d; ++dx)
            m_cellColumns.push_back(int(std::floor(x0 + dx)));
    }
    m_cellStart[size_t(m_e)] = int(m_cellColumns.size());
    m_averages.resize(size_t(m_e));
    m_lineBytes.resize(qsizetype(m_e) * m_u);
    if (p.mode != ConvertMode::Tone && p.shapes) {
        m_shapes = p.shapes;
        // Trace: a dozen pixels across a half-width cell place a stroke, and the darkest pixel
        // of each square keeps a one-pixel line at full contrast. Mix: a pixel a bin.
        const bool trace = p.mode == ConvertMode::Trace;
        m_reduced = std::make_unique<ReducedLevels>(
            W, H, ReducedLevels::factorFor(W, H, m_d / m_u, trace ? 12 : kMixPixelsAcross),
            trace ? ReducedLevels::Pool::Darkest : ReducedLevels::Pool::Mean);
        m_lines = int(std::min<qint64>(lineCount(H, m_f), std::numeric_limits<int>::max()));
    }
    if (m_tone)
        m_scanning = true;
    else
        setTone(p.lo, p.hi);
}

// The unit of each cell average: the tone through the range and the inversion.
void TextRun::setTone(int lo, int hi) {
    m_lo = lo;
    m_hi = hi;
    // Trace inverts the levels themselves (see shapeLevels); its fills read them as they are.
    m_unitOf = unitTable(m_params.rvFlg && !m_reduced, lo, hi, int(m_P.size() / m_u));
}

TextRun::~TextRun() = default;

void TextRun::sendColors(ColorSink sink) {
    m_colorSink = std::move(sink);
    if (m_colorSink) m_lineColors.assign(size_t(m_e) * size_t(m_u) * 3, 0);
}

// Starts every line whose first row is the one arriving now. Both tests against H use the value
// rounded to single precision; y grows by repeated addition of f.
void TextRun::openLines() {
    while (float(m_yNext) < m_H && int(std::floor(m_yNext)) <= m_row) {
        Line line;
        line.y = m_yNext;
        line.rowsWanted = 0;
        for (int dy = 0; dy < m_f && float(m_yNext + dy) < m_H; ++dy)
            ++line.rowsWanted;
        // Lines less than a row high repeat one row: the first of them averages it for all.
        const int start = int(std::floor(m_yNext));
        line.reuse = line.rowsWanted == 1 && start == m_singleRow;
        m_singleRow = line.rowsWanted == 1 ? start : -1;
        if (!line.reuse) {
            const auto sums = [](auto& spare, size_t n) {
                typename std::remove_reference_t<decltype(spare)>::value_type v;
                if (!spare.empty()) {
                    v = std::move(spare.back());
                    spare.pop_back();
                }
                v.assign(n, 0u);
                return v;
            };
            // The shape modes pass lines for their colours only.
            if (!m_reduced) line.columnSums = sums(m_spareSums, size_t(m_W));
            const size_t colorBytes = size_t(m_W) * PixelView::kPixelBytes;
            if (m_colorSink && line.rowsWanted <= kRows16)
                line.colorSums16 = sums(m_spareColorSums16, colorBytes);
            else if (m_colorSink)
                line.colorSums = sums(m_spareColorSums, colorBytes);
        }
        m_open.push_back(std::move(line));
        m_yNext += m_f;
    }
}

bool TextRun::addRow(const unsigned char* row) {
    if (m_stopped) return false;
    if (m_empty || m_row >= m_H) return true;
    if (m_reduced) {
        const int percent = int(std::floor(double(m_row) / m_H * 100));
        if (percent != m_lastPercent) {
            if (m_hooks.progress) m_hooks.progress(percent);
            m_lastPercent = percent;
        }
        if (m_hooks.shouldStop && m_hooks.shouldStop()) {
            m_stopped = true;
            return false;
        }
        m_addRow(row, m_W, m_reduced->rowSums());
        m_reduced->rowAdded();
        if (m_scanning && !m_holding) scanRowLevels(row, m_W, m_params.channels, m_m0, m_m1);
        if (m_colorSink && !passRow(row)) return false;
        ++m_row;
        return true;
    }
    if (!passRow(row)) return false;
    if (m_scanning && !m_holding && !scanRow(row)) return false;
    ++m_row;
    return true;
}

// Adds the row to the lines it belongs to, and completes those it ends.
bool TextRun::passRow(const unsigned char* row) {
    openLines();
    for (Line& line : m_open) {
        // Row dy of a line is floor(y + dy) with the sum in double precision: when y lies just
        // below a whole number, y + 1 can round up to the next one and a row is skipped.
        if (line.reuse || line.rowsSeen == line.rowsWanted ||
            int(std::floor(line.y + line.rowsSeen)) != m_row)
            continue;
        if (!m_reduced) m_addRow(row, m_W, line.columnSums.data());
        if (!line.colorSums16.empty())
            addRowColors(row, m_W, line.colorSums16.data());
        else if (m_colorSink)
            addRowColors(row, m_W, line.colorSums.data());
        ++line.rowsSeen;
    }
    // Lines go out in order: a later line that is done waits for the one before it.
    while (!m_open.empty() &&
           (m_open.front().reuse || m_open.front().rowsSeen == m_open.front().rowsWanted)) {
        Line line = std::move(m_open.front());
        m_open.pop_front();
        const bool ok = completeLine(line);
        if (!line.columnSums.empty()) m_spareSums.push_back(std::move(line.columnSums));
        if (!line.colorSums.empty()) m_spareColorSums.push_back(std::move(line.colorSums));
        if (!line.colorSums16.empty()) m_spareColorSums16.push_back(std::move(line.colorSums16));
        if (!ok) return false;
    }
    return true;
}

// Averages the line's cells; they go out at once, or wait while the tone range is unknown.
bool TextRun::completeLine(Line& line) {
    if (m_colorSink && !line.reuse) lineColors(line);
    if (m_reduced) {
        // The shape modes' text comes at the end: the colours wait for it.
        m_shapeColors.append(reinterpret_cast<const char*>(m_lineColors.data()),
                             qsizetype(m_lineColors.size()));
        return true;
    }
    const int percent = int(std::floor(line.y / m_H * 100));
    for (int col = 0; col < m_e; ++col) {
        if (percent != m_lastPercent) {
            if (m_hooks.progress) m_hooks.progress(percent);
            m_lastPercent = percent;
        }
        if (m_hooks.shouldStop && m_hooks.shouldStop()) {
            m_stopped = true;
            return false;
        }
        if (line.reuse) continue;
        // A cell's sum is 64-bit: no picture size can overflow it.
        qint64 sum = 0;
        const int first = m_cellStart[size_t(col)], last = m_cellStart[size_t(col) + 1];
        const quint32* sums = line.columnSums.data();
        for (int i = first; i < last; ++i)
            sum += sums[size_t(m_cellColumns[size_t(i)])];
        const qint64 n = qint64(line.rowsWanted) * (last - first);
        m_averages[size_t(col)] = (unsigned char)(roundHalfEven(double(sum) / double(n)));
    }
    if (m_scanning) {
        m_waiting.append(reinterpret_cast<const char*>(m_averages.data()), m_e);
        if (m_colorSink)
            m_waitingColors.append(reinterpret_cast<const char*>(m_lineColors.data()),
                                   qsizetype(m_lineColors.size()));
        return true;
    }
    return sendLine(m_averages.data(), m_lineColors.data());
}

// Each cell's mean colour, rounded to the nearest; a full-width cell's two halves each their own
// (a cell one pixel wide gives both halves that pixel).
void TextRun::lineColors(const Line& line) {
    if (!line.colorSums16.empty())
        lineColorsFrom(line, line.colorSums16.data());
    else
        lineColorsFrom(line, line.colorSums.data());
}

template <typename Sum> void TextRun::lineColorsFrom(const Line& line, const Sum* sums) {
    unsigned char* out = m_lineColors.data();
    const auto mean = [&](int first, int last) {
        qint64 b = 0, g = 0, r = 0;
        for (int i = first; i < last; ++i) {
            const Sum* px = sums + size_t(m_cellColumns[size_t(i)]) * PixelView::kPixelBytes;
            b += px[0];
            g += px[1];
            r += px[2];
        }
        const qint64 n = qint64(line.rowsWanted) * (last - first);
        *out++ = (unsigned char)((2 * r + n) / (2 * n));
        *out++ = (unsigned char)((2 * g + n) / (2 * n));
        *out++ = (unsigned char)((2 * b + n) / (2 * n));
    };
    for (int col = 0; col < m_e; ++col) {
        const int first = m_cellStart[size_t(col)], last = m_cellStart[size_t(col) + 1];
        if (m_u == 1) {
            mean(first, last);
            continue;
        }
        const int half = first + (last - first + 1) / 2;
        mean(first, half);
        if (half < last)
            mean(half, last);
        else
            mean(first, half);
    }
}

void TextRun::mapLine(const unsigned char* averages, char* out) const {
    for (int col = 0; col < m_e; ++col, out += m_u)
        std::memcpy(out, m_P.constData() + qsizetype(m_unitOf[averages[col]]) * m_u, size_t(m_u));
}

bool TextRun::sendLine(const unsigned char* averages, const unsigned char* colors) {
    if (m_colorSink && !m_colorSink(colors, colorColumns())) {
        m_stopped = true;
        return false;
    }
    mapLine(averages, m_lineBytes.data());
    if (!m_sink(QByteArrayView(m_lineBytes))) {
        m_stopped = true;
        return false;
    }
    return true;
}

void TextRun::holdLevels() {
    m_scanning = true;
    m_holding = true;
}

CellLevels TextRun::takeLevels() {
    CellLevels levels;
    if (m_reduced) {
        levels.tracedWidth = m_reduced->width();
        levels.tracedHeight = m_reduced->height();
        levels.tracedFactor = m_reduced->factor();
        levels.traced = m_reduced->take();
        return levels;
    }
    levels.averages = std::exchange(m_waiting, QByteArray());
    return levels;
}

qint64 TextRun::levelsTextSize(const CellLevels& levels) const {
    if (m_empty) return 0;
    const qint64 lines = m_reduced ? m_lines : levels.averages.size() / m_e;
    return lines * (qint64(m_e) * m_u + 2) - 2;
}

bool TextRun::mapLevels(const CellLevels& levels, char* text) {
    if (m_empty) return true;
    if (m_reduced) {
        int line = 0;
        const qsizetype stride = qsizetype(m_e) * m_u + 2;
        return shapeLevels(levels.traced, levels.tracedWidth, levels.tracedHeight,
                           levels.tracedFactor, [&](const char* bytes, qsizetype n) {
                               char* out = text + line * stride;
                               std::memcpy(out, bytes, size_t(n));
                               if (++line < m_lines) std::memcpy(out + n, "\r\n", 2);
                               return true;
                           });
    }
    const auto* averages = reinterpret_cast<const unsigned char*>(levels.averages.constData());
    const qsizetype lines = levels.averages.size() / m_e;
    const qsizetype stride = qsizetype(m_e) * m_u + 2;
    for (qsizetype line = 0; line < lines; ++line) {
        if (m_hooks.shouldStop)
            for (int col = 0; col < m_e; ++col)
                if (m_hooks.shouldStop()) return false;
        char* out = text + line * stride;
        mapLine(averages + line * m_e, out);
        if (line + 1 < lines) std::memcpy(out + stride - 2, "\r\n", 2);
    }
    return true;
}

bool TextRun::scanRow(const unsigned char* row) {
    scanRowLevels(row, m_W, m_params.channels, m_m0, m_m1);
    if (m_m1 >= 255 && m_m0 <= 0) return chooseTone(m_m0, m_m1);
    return true;
}

// The scan has ended: map the lines that waited, then every line as it comes.
bool TextRun::chooseTone(int m0, int m1) {
    m_scanning = false;
    const auto [lo, hi] = m_tone(m0, m1);
    setTone(lo, hi);
    if (m_reduced) return true;
    const QByteArray waiting = std::exchange(m_waiting, QByteArray());
    const QByteArray colors = std::exchange(m_waitingColors, QByteArray());
    const auto* averages = reinterpret_cast<const unsigned char*>(waiting.constData());
    const auto* rgb = reinterpret_cast<const unsigned char*>(colors.constData());
    const qsizetype stride = qsizetype(m_lineColors.size());
    for (qsizetype line = 0; line * m_e < waiting.size(); ++line)
        if (!sendLine(averages + line * m_e, rgb ? rgb + line * stride : nullptr)) return false;
    return true;
}

bool TextRun::shapeLevels(const QByteArray& levels, int w, int h, int factor,
                          const std::function<bool(const char*, qsizetype)>& sink) const {
    TraceGrid grid{m_W, m_H, m_e, m_lines, m_d, m_f, m_u == 2};
    if (m_params.mode == ConvertMode::Mix) {
        // The tone range first; the stretch and the inversion come in the choice.
        QByteArray toned(levels.size(), Qt::Uninitialized);
        std::array<char, 256> tone{};
        for (int a = 0; a < 256; ++a)
            // Through unsigned char: a level past 127 does not fit a signed char as a number.
            tone[size_t(a)] = char(static_cast<unsigned char>(std::clamp(
                roundHalfEven(double(a - m_lo) * 255.0 / double(m_hi - m_lo)), 0.0, 255.0)));
        for (qsizetype i = 0; i < levels.size(); ++i)
            toned[i] = tone[size_t(static_cast<unsigned char>(levels[i]))];
        return mixLines(grid, toned, w, h, factor, m_shapes->mix(), m_params.rvFlg,
                        m_hooks.shouldStop, sink);
    }
    // Light lines on dark are traced as dark lines on light; inversion turns that choice round.
    QByteArray work = levels;
    if (mostlyDark(levels) != m_params.rvFlg)
        for (char& c : work)
            c = char(255 - static_cast<unsigned char>(c));
    TraceFills fills;
    fills.unitFor = [&](int level, bool* strokeGround) {
        const int unit = m_shapes->fillUnit(m_unitOf[size_t(level)]);
        // Strokes are drawn on paper and light tones, not over dark areas.
        *strokeGround = m_shapes->unitDarkness(unit) < kStrokeGroundInk;
        return m_P.constData() + qsizetype(unit) * m_u;
    };
    fills.shouldStop = m_hooks.shouldStop;
    return traceLines(grid, work, w, h, factor, m_shapes->strokes(), fills, sink);
}

bool TextRun::finish() {
    if (m_stopped) return false;
    if (m_empty) return true;
    if (m_reduced) {
        m_reduced->finish();
        if (m_holding) return true;
        if (m_scanning) chooseTone(m_m0, m_m1);
        const qsizetype stride = qsizetype(m_lineColors.size());
        qsizetype line = 0;
        const bool done = shapeLevels(
            m_reduced->levels(), m_reduced->width(), m_reduced->height(), m_reduced->factor(),
            [&](const char* bytes, qsizetype n) {
                if (m_colorSink) {
                    // A line the rows never completed keeps the colours of the one before.
                    const qsizetype at = std::min(line++, m_shapeColors.size() / stride - 1);
                    const auto* rgb =
                        reinterpret_cast<const unsigned char*>(m_shapeColors.constData());
                    if (!m_colorSink(at >= 0 ? rgb + at * stride : m_lineColors.data(),
                                     colorColumns()))
                        return false;
                }
                return m_sink(QByteArrayView(bytes, n));
            });
        if (!done) m_stopped = true;
        return done;
    }
    if (m_holding) return true;
    if (m_scanning) return chooseTone(m_m0, m_m1);
    return true;
}

std::optional<QByteArray> CellCache::convert(const PixelView& view, qint64 content,
                                             const RunParams& p, const RunHooks& hooks) {
    const bool shaped = p.mode != ConvertMode::Tone && p.shapes;
    const ChannelFlags ch = effectiveChannels(p.channels);
    const Key key{content,
                  view.data,
                  view.W,
                  view.H,
                  view.stride,
                  p.textWidth,
                  p.zenFlg,
                  (ch.Red ? 4 : 0) | (ch.Green ? 2 : 0) | (ch.Blue ? 1 : 0),
                  !shaped                        ? 0
                  : p.mode == ConvertMode::Trace ? 1
                                                 : 2};
    const qint64 size = textSize(view.W, view.H, p);
    if (size > kTextSizeLimit) return std::nullopt;
    // Tone keeps a byte a cell: a text of many lines is converted straight from the pixels
    // instead of keeping them.
    const Grid g = gridOf(view.W, p);
    const qint64 lines = g.e > 0 ? (size + 2) / (qint64(g.e) * g.u + 2) : 0;
    if (lines * g.e > kCellCacheLimit) {
        clear();
        return convertText(view, p, hooks);
    }
    if (!m_levels || !(key == m_key)) {
        m_levels.reset();
        TextRun measure(view.W, view.H, p, hooks, [](QByteArrayView) { return true; });
        if (measure.empty()) return QByteArray();
        measure.holdLevels();
        if (!feedRows(measure, view)) return std::nullopt;
        m_levels = measure.takeLevels();
        m_key = key;
    }
    TextRun run(view.W, view.H, p, hooks, [](QByteArrayView) { return true; });
    if (run.empty()) return QByteArray();
    QByteArray text(qsizetype(run.levelsTextSize(*m_levels)), Qt::Uninitialized);
    if (!run.mapLevels(*m_levels, text.data())) return std::nullopt;
    return text;
}

void CellCache::clear() {
    m_levels.reset();
}

} // namespace zumbrel::engine
