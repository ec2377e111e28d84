// A picture's pixel levels reduced by a whole factor in both directions and kept whole: what the
// shape modes read, at a cost that follows the cell count rather than the picture's size.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace zumbrel::engine {

class ReducedLevels {
public:
    // Each reduced pixel is the mean of its square, or its darkest pixel (a one-pixel line keeps
    // its full contrast).
    enum class Pool { Mean, Darkest };
    // At most this many reduced pixels, whatever the picture's size.
    static constexpr qint64 kMaxPixels = qint64(24) << 20;

    // The factor that leaves about `across` reduced pixels across a cell cellWidth pixels wide.
    static int factorFor(int W, int H, double cellWidth, double across);

    ReducedLevels(int W, int H, int factor, Pool pool);

    // Where the next picture row's W levels are to be added (zeros at first), and the call once
    // they are; finish() after the last row.
    std::uint32_t* rowSums() { return m_row.data(); }
    void rowAdded();
    void finish();

    int width() const { return m_w; }
    int height() const { return m_h; }
    int factor() const { return m_s; }
    const QByteArray& levels() const { return m_levels; }
    QByteArray take() { return std::move(m_levels); }

private:
    void flushRows();
    int m_W, m_s, m_w, m_h;
    Pool m_pool;
    int m_rowsIn = 0;
    std::vector<std::uint32_t> m_row;     // the row arriving (mean: the rows of a square summed)
    std::vector<std::uint32_t> m_darkest; // darkest pool: each square's darkest so far
    QByteArray m_levels;
};

} // namespace zumbrel::engine
