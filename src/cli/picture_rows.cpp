/*
 * ConversionRows receives a decoded picture as a RowSink. The decoder calls reserve() for its
 * buffers, start() once the size is known, then rowBuffer() and rowDone() for each row, and
 * finally the tool calls finish(). start() settles the width, then either records a refusal or
 * opens the session's streamed run. rowDone() passes on only the area's rows, cut to its columns,
 * and copies them when the plan keeps the area.
 */
#include "cli/picture_rows.h"

#include "messages/messages.h"

#include <cstring>

namespace zumbrel::cli {

ConversionRows::ConversionRows(ConversionPlan plan, engine::TextRun::LineSink lines)
    : m_plan(std::move(plan)), m_lines(std::move(lines)) {}

void ConversionRows::reserve(qint64 decoderBytes) {
    // Without the plan's reserve nothing is counted, so reserved() only gives back what was taken.
    if (!m_plan.reserve) return;
    m_plan.reserve(decoderBytes);
    m_reserved += decoderBytes;
}

bool ConversionRows::start(int width, int height) {
    // One buffer, 4 bytes a pixel, serves every row, which is why rowBuffer() ignores y.
    m_row.resize(size_t(width) * 4);
    m_pictureSize = QSize(width, height);
    if (m_plan.fitWidth) {
        if (const std::optional<QRect> r = engine::areaRect(m_plan.area, width, height))
            m_plan.session->setWidthText(m_plan.fitWidth(r->size()));
    }
    // The rows still arrive and are dropped: a cut picture is reported before any refusal.
    if (m_plan.sortRefusal) {
        m_refusal = m_plan.sortRefusal->text;
        return true;
    }
    Outcome<command::StreamedRun> started =
        m_plan.session->convertStream(width, height, m_plan.area, m_plan.autoTone, m_lines);
    if (!started) {
        // Too long a text is told at once: there is no point in decoding the rest.
        m_tooLong = started.message() == msg::textTooLong();
        m_refusal = started.message().text;
        // Returning false stops decoding; other refusals let the rows arrive and be dropped.
        return !m_tooLong;
    }
    m_rect = started->area;
    m_run = std::move(started->run);
    if (m_plan.colors) m_run->sendColors(m_plan.colors);
    if (m_plan.keepArea) {
        // For example, a 100×50 area keeps 100*50*4 = 20000 bytes.
        const qint64 bytes = qint64(m_rect.width()) * m_rect.height() * 4;
        reserve(bytes);
        m_area.resize(size_t(bytes));
    }
    return true;
}

std::uint8_t* ConversionRows::rowBuffer(int) {
    return m_row.data();
}

void ConversionRows::rowDone(int y) {
    if (!m_run || y < m_rect.top() || y > m_rect.bottom()) return;
    const std::uint8_t* row = m_row.data() + size_t(m_rect.left()) * 4;
    if (!m_area.empty())
        std::memcpy(m_area.data() + size_t(y - m_rect.top()) * size_t(m_rect.width()) * 4, row,
                    size_t(m_rect.width()) * 4);
    m_run->addRow(row);
}

Status ConversionRows::finish() {
    // The refusal is reported only here, after every row arrived.
    if (!m_refusal.isEmpty()) return Message{m_refusal};
    if (m_run) m_run->finish();
    return done();
}

} // namespace zumbrel::cli
