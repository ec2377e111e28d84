/*
 * Builds the reduced levels a row at a time. The caller adds each picture row into rowSums(),
 * calls rowAdded(), and every factor rows one reduced row is appended; finish() flushes a short
 * last band. The mean pool sums rows across a band, while the darkest pool folds each row into
 * per-square minimums.
 */
#include "engine/reduced_levels.h"

#include <algorithm>
#include <cmath>

namespace zumbrel::engine {

int ReducedLevels::factorFor(int W, int H, double cellWidth, double across) {
    // Starts at cellWidth over across (10 / 4 gives 2, never below 1), then grows until the
    // reduced picture fits kMaxPixels.
    int s = std::max(1, int(std::floor(cellWidth / across)));
    while (qint64((W + s - 1) / s) * qint64((H + s - 1) / s) > kMaxPixels)
        ++s;
    return s;
}

ReducedLevels::ReducedLevels(int W, int H, int factor, Pool pool)
    : m_W(W), m_s(std::max(1, factor)), m_w((W + m_s - 1) / m_s), m_h((H + m_s - 1) / m_s),
      m_pool(pool), m_row(size_t(W), 0) {
    if (pool == Pool::Darkest) m_darkest.assign(size_t(m_w), 255);
    m_levels.reserve(qsizetype(m_w) * m_h);
}

void ReducedLevels::rowAdded() {
    if (m_pool == Pool::Darkest) {
        for (int i = 0; i < m_w; ++i) {
            const int from = i * m_s, to = std::min(m_W, from + m_s);
            std::uint32_t& d = m_darkest[size_t(i)];
            for (int x = from; x < to; ++x)
                d = std::min(d, m_row[size_t(x)]);
        }
        // The darkest pool reads each row alone, so the row is cleared; the mean pool keeps
        // summing across the band.
        std::fill(m_row.begin(), m_row.end(), 0);
    }
    if (++m_rowsIn == m_s) flushRows();
}

// Each reduced pixel: the mean of its square (rounded) or its darkest level.
void ReducedLevels::flushRows() {
    // An empty band appends nothing, so finish() after whole bands adds no row.
    if (m_rowsIn == 0) return;
    for (int i = 0; i < m_w; ++i) {
        if (m_pool == Pool::Darkest) {
            m_levels.append(char(m_darkest[size_t(i)]));
            continue;
        }
        const int from = i * m_s, to = std::min(m_W, from + m_s);
        std::uint64_t sum = 0;
        for (int x = from; x < to; ++x)
            sum += m_row[size_t(x)];
        // Short edge squares count only their pixels: with W = 5 and factor 2, the last square
        // spans 1 column, so n = 1 × rowsIn.
        const std::uint64_t n = std::uint64_t(to - from) * std::uint64_t(m_rowsIn);
        m_levels.append(char((sum + n / 2) / n));
    }
    std::fill(m_row.begin(), m_row.end(), 0);
    std::fill(m_darkest.begin(), m_darkest.end(), 255);
    m_rowsIn = 0;
}

void ReducedLevels::finish() {
    flushRows();
}

} // namespace zumbrel::engine
