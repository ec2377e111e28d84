/*
 * Keeps the two buttons' left edges, in twips, on a track, and turns them into the boxes' values
 * (0..100) and into tone levels (0..255). A drag goes through moveButton, which needs MovePosX to
 * hold where the pointer took hold of the button. moveTo sets MovePosX to the button's rounded
 * left, so its p works as a target position. One button moved into the other pushes it along, so
 * the low button's right edge never passes the high button's left.
 */
#include "command/slider_model.h"

#include "engine/rounding.h"

#include <algorithm>
#include <cmath>

namespace zumbrel::command {

using engine::round16;
using engine::roundHalfEven;

SliderModel::SliderModel(double innerWidth, double innerHeight, double buttonWidth)
    : m_width(innerWidth), m_height(innerHeight), m_lowWidth(buttonWidth),
      m_highWidth(buttonWidth) {
    resetRange();
}

void SliderModel::resetRange() {
    SliderFlg = false;
    m_lowLeft = 0;
    // The last left edge that keeps the high button inside the track: 2055 - 180 - 1 = 1874 with
    // the design sizes.
    m_highLeft = m_width - m_highWidth - 1;
}

void SliderModel::moveButton(int index, double x) {
    // A pointer far outside the window must not overflow: clamp to 16 bits first.
    double pos = round16(left(index) + x - MovePosX);
    const double W = m_width, LW = m_lowWidth, HW = m_highWidth;
    if (index == LowBtn) {
        if (pos < 0) pos = 0;
        // When the high button cannot move further right, the low one stops where both still fit:
        // 2055 - 180 - 180 - 1 = 1694 by default.
        if (pos >= m_highLeft - LW && pos + LW + HW >= W) pos = round16(W - HW - LW - 1);
        m_lowLeft = pos;
        if (m_lowLeft + LW >= m_highLeft) m_highLeft = m_lowLeft + LW;
    } else {
        // When pushing the low button would send it below 0, the high button stops at the low
        // button's width.
        if (m_lowLeft + LW > pos && pos - LW < 0) pos = round16(LW);
        if (pos >= W - HW) pos = round16(W - HW - 1);
        m_highLeft = pos;
        if (m_lowLeft + LW >= m_highLeft) m_lowLeft = m_highLeft - LW;
    }
}

void SliderModel::moveTo(int index, double p) {
    MovePosX = roundHalfEven(left(index));
    moveButton(index, p);
}

ToneRange SliderModel::levels() const {
    return toneRangeFromPositions(roundHalfEven(m_lowLeft), roundHalfEven(m_highLeft), m_width,
                                  m_lowWidth, m_highWidth);
}

void SliderModel::stepShown(int index, int steps) {
    const double unit = shownUnit();
    // The high box shows its position's value plus one: both count from the low box's 0.
    const int offset = index == LowBtn ? 0 : 1;
    const int shown = (index == LowBtn ? lowText() : highText()).toInt() - offset;
    // The highest value a box can show. Defaults: travel 1695, unit 16.95, so floor(1694 / 16.95)
    // = 99.
    const int last = int(std::floor((m_width - m_lowWidth - m_highWidth - 1) / unit));
    const int value = std::clamp(shown + steps, 0, last);
    // The first whole twip that shows the value: value 10 gives ceil(169.5) = 170, and 170 / 16.95
    // shows 10.
    const double start = std::ceil(value * unit);
    // The high button's shown value counts from its left edge minus the low button's width, so
    // that width is added back.
    moveTo(index, index == LowBtn ? start : start + m_lowWidth);
}

namespace {
// "##0.0" formatting (halves away from zero) and the part before the point.
QString shownValue(float v) {
    const long long tenths = std::llround(double(v) * 10.0);
    // Integer division cuts the tenths off: 9.96 rounds to 100 tenths and shows "10"; 9.94 gives
    // 99 tenths and shows "9".
    return QString::number(tenths / 10);
}
} // namespace

float SliderModel::shownUnit() const {
    const qint16 travel = round16(m_width - m_lowWidth - m_highWidth);
    return float(travel / 100.0);
}

QString SliderModel::lowText() const {
    return shownValue(float(roundHalfEven(m_lowLeft)) / shownUnit());
}

QString SliderModel::highText() const {
    return shownValue(float(roundHalfEven(m_highLeft - m_lowWidth)) / shownUnit() + 1.0f);
}

int SliderModel::upperGrooveY() const {
    // The design height of 180 puts the grooves at 60 and 120.
    return int(roundHalfEven(m_height)) / 3;
}
int SliderModel::lowerGrooveY() const {
    return int(roundHalfEven(2 * m_height)) / 3;
}

ToneRange fixToneRange(int lo, int hi) {
    if (lo < 0) lo = 0;
    if (hi <= lo) {
        hi = lo + 1;
        if (hi > 255) {
            hi = 255;
            lo = 254;
        }
    }
    return {lo, hi};
}

ToneRange toneRangeFromPositions(double low, double high, double trackWidth, double lowWidth,
                                 double highWidth) {
    // Levels per twip of travel: (2055 - 360) / 256, about 6.62, so a low button at 170 gives
    // level 25.
    const double s = (trackWidth - lowWidth - highWidth) / 256.0;
    const double lo = std::floor(low / s);
    const double hi = std::floor((high - lowWidth) / s);
    // Saved positions may come from an edited file: keep the levels inside int before fixing.
    const auto clampLevel = [](double v) { return int(std::clamp(v, -1.0, 256.0)); };
    return fixToneRange(clampLevel(lo), clampLevel(hi));
}

} // namespace zumbrel::command
