#include "engine/text_convert.h"

#include "engine/rounding.h"
#include "platform/code_page.h"
#include "settings/settings.h"

#include <array>
#include <cmath>
#include <vector>

namespace zumbrel::engine {

RunParams runParams(const settings::Settings& s, int lo, int hi) {
    RunParams p;
    p.textWidth = s.TextWidth;
    p.zenFlg = s.ZenFlg;
    p.textTable = s.TextTable;
    p.zenTable = s.ZenTable;
    p.rvFlg = s.RvFlg;
    p.channels = {s.Red, s.Green, s.Blue};
    p.lo = lo;
    p.hi = hi;
    return p;
}

namespace {

// Adds the level of every pixel of one stored row to acc. The channel choice is a template
// argument so that the division by the channel count becomes a multiplication the compiler can
// vectorise; this loop is where a run spends its time.
template <int PixelBytes, bool R, bool G, bool B>
void addRowLevels(const unsigned char* __restrict row, int W, quint32* __restrict acc) {
    constexpr unsigned c = unsigned(R) + unsigned(G) + unsigned(B);
    for (int x = 0; x < W; ++x) {
        const unsigned char* px = row + PixelBytes * x;
        const unsigned sum = (B ? px[0] : 0u) + (G ? px[1] : 0u) + (R ? px[2] : 0u);
        acc[x] += sum / c;
    }
}

using RowAdder = void (*)(const unsigned char*, int, quint32*);

template <int PixelBytes> RowAdder rowAdderFor(ChannelFlags f) {
    static constexpr std::array<RowAdder, 8> adders = {
        addRowLevels<PixelBytes, true, true, true>,   addRowLevels<PixelBytes, false, false, true>,
        addRowLevels<PixelBytes, false, true, false>, addRowLevels<PixelBytes, false, true, true>,
        addRowLevels<PixelBytes, true, false, false>, addRowLevels<PixelBytes, true, false, true>,
        addRowLevels<PixelBytes, true, true, false>,  addRowLevels<PixelBytes, true, true, true>};
    return adders[(f.Red ? 4 : 0) | (f.Green ? 2 : 0) | (f.Blue ? 1 : 0)];
}

RowAdder rowAdder(ChannelFlags f, int pixelBytes) {
    return pixelBytes == 4 ? rowAdderFor<4>(f) : rowAdderFor<3>(f);
}

// Unit index for each cell average a: the tone through the range, the inversion, the palette
// step; every division in double precision as the run defines it.
std::array<int, 256> unitTable(const RunParams& p, int N) {
    const double g = 256.0 / N;
    const double factor = p.rvFlg ? -1 : 1;
    const double offset = p.rvFlg ? 255 : 0;
    std::array<int, 256> k{};
    for (int a = 0; a < 256; ++a) {
        double t = roundHalfEven(double(a - p.lo) * 255.0 / double(p.hi - p.lo));
        if (t < 0) t = 0;
        if (t > 255) t = 255;
        const double v = factor * t + offset;
        k[a] = int(std::floor(v / g));
    }
    return k;
}

} // namespace

std::optional<QByteArray> TextConvert(const PixelBlock& block, const RunParams& p,
                                      const RunHooks& hooks) {
    const int W = block.W, H = block.H;
    const int e = p.zenFlg ? p.textWidth / 2 : p.textWidth;
    const int u = p.zenFlg ? 2 : 1;
    const QByteArray P = platform::toCodePage(p.zenFlg ? p.zenTable : p.textTable);
    const int N = int(P.size() / u);
    // The check refuses these before a run; an empty answer keeps a direct caller safe.
    if (W < 1 || H < 1 || e < 1 || N < 1 || p.hi <= p.lo) return QByteArray();

    const double d = double(W) / e;
    const double f = p.zenFlg ? d : 2 * d;
    const std::array<int, 256> unitOf = unitTable(p, N);
    const RowAdder addRow = rowAdder(effectiveChannels(p.channels), block.pixelBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.bytes.constData());

    // Pixel columns of each cell: floor(x0 + dx) for whole dx below d, x0 = W / e * col.
    std::vector<int> cellColumns;
    std::vector<int> cellStart(e + 1);
    for (int col = 0; col < e; ++col) {
        cellStart[col] = int(cellColumns.size());
        const double x0 = double(W) / e * col;
        for (int dx = 0; dx < d; ++dx)
            cellColumns.push_back(int(std::floor(x0 + dx)));
    }
    cellStart[e] = int(cellColumns.size());

    std::vector<quint32> columnSums(W);
    QByteArray text;
    text.reserve(qsizetype(std::ceil(H / f) + 1) * (qsizetype(e) * u + 2));
    double y = 0;
    int lastPercent = -1;
    // Both tests against H use the value rounded to single precision.
    while (float(y) < H) {
        // Sum the levels of the line's rows per pixel column; each cell then adds its columns.
        // A cell's sum is 64-bit: no picture size can overflow it.
        std::fill(columnSums.begin(), columnSums.end(), 0u);
        qint64 rows = 0;
        for (int dy = 0; dy < f && float(y + dy) < H; ++dy) {
            const int yy = int(std::floor(y + dy));
            addRow(bytes + block.offset(0, yy), W, columnSums.data());
            ++rows;
        }
        const int percent = int(std::floor(y / H * 100));
        for (int col = 0; col < e; ++col) {
            if (percent != lastPercent) {
                if (hooks.progress) hooks.progress(percent);
                lastPercent = percent;
            }
            if (hooks.shouldStop && hooks.shouldStop()) return std::nullopt;
            qint64 sum = 0;
            for (int i = cellStart[col]; i < cellStart[col + 1]; ++i)
                sum += columnSums[cellColumns[i]];
            const qint64 n = rows * (cellStart[col + 1] - cellStart[col]);
            const int a = int(roundHalfEven(double(sum) / double(n)));
            const int k = unitOf[a];
            text.append(P.constData() + qsizetype(k) * u, u);
        }
        text.append("\r\n", 2);
        y += f;
    }
    if (text.endsWith("\r\n")) text.chop(2);
    return text;
}

} // namespace zumbrel::engine
