#include "cli/picture_rows.h"

#include "command/messages.h"
#include "engine/area_rect.h"

#include <cstring>

namespace zumbrel::cli {

ConversionRows::ConversionRows(ConversionPlan plan, engine::TextRun::LineSink lines)
    : m_plan(std::move(plan)), m_lines(std::move(lines)) {}

bool ConversionRows::start(int width, int height) {
    m_row.resize(size_t(width) * 4);
    const std::optional<QRect> rect = engine::AreaRect(m_plan.area, width, height);
    const QString areaMessage = command::msg::areaOutOfRange;
    // The rows still arrive and are dropped: a cut picture is reported before any of these.
    if (!m_plan.sortWarning.isEmpty()) {
        m_refusal = m_plan.sortWarning;
    } else if (m_plan.autoTone && !rect) {
        m_refusal = areaMessage;
    } else if (!m_plan.checkMessage.isEmpty()) {
        m_refusal = m_plan.checkMessage;
    } else if (!rect) {
        m_refusal = areaMessage;
    }
    if (!m_refusal.isEmpty()) return true;

    m_rect = *rect;
    engine::RunParams sized = m_plan.params;
    if (m_plan.autoTone) sized.lo = 0, sized.hi = 255; // the length does not depend on the range
    if (engine::textSize(m_rect.width(), m_rect.height(), sized) > engine::kTextSizeLimit) {
        m_tooLong = true;
        return false;
    }
    if (m_plan.keepArea) m_area.resize(size_t(m_rect.width()) * size_t(m_rect.height()) * 4);
    m_run = std::make_unique<engine::TextRun>(
        m_rect.width(), m_rect.height(), m_plan.params, 4, engine::RunHooks{}, m_lines,
        m_plan.autoTone ? m_plan.toneChoice : engine::TextRun::ToneChoice{});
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

QString ConversionRows::finish() {
    if (!m_refusal.isEmpty()) return m_refusal;
    if (m_run) m_run->finish();
    return {};
}

} // namespace zumbrel::cli
