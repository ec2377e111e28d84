/*
 * Turns a tone scan's levels into button positions on the slider track, and the buttons' positions
 * back into levels. Both directions use the track's travel divided into 256 steps. sliderToneRange
 * rounds the positions to 16 bits before converting them. moveButtons moves the low button and
 * then the high one, so any push made by the second move is the one that stands.
 */
#include "command/tone_fit.h"

#include "engine/rounding.h"

namespace zumbrel::command {

using engine::round16;

TonePositions autoTonePositions(engine::ToneScan scan, double SW, double wL, double wH) {
    const double s = (SW - wL - wH) / 256;
    qint16 low = round16(s * scan.m0);
    // With the design sizes, m0 = 10 and m1 = 200 give a low of 66 and a high of 1324 + 180 =
    // 1504.
    qint16 high = round16(s * scan.m1 + wL);
    if (low < 0) low = 0;
    if (high <= low) {
        high = qint16(low + 1);
        // This only happens with a low position near the track's end: the high position is held
        // inside the track and the low one drops by one.
        if (high >= SW) {
            high = round16(SW - 1);
            low = qint16(low - 1);
        }
    }
    return {low, high};
}

TonePositions autoToneWithoutPicture(double SW) {
    return {0, round16(SW - 1)};
}

ToneRange sliderToneRange(const SliderModel& slider) {
    return toneRangeFromPositions(round16(slider.left(SliderModel::LowBtn)),
                                  round16(slider.left(SliderModel::HighBtn)), slider.width(),
                                  slider.buttonWidth(SliderModel::LowBtn),
                                  slider.buttonWidth(SliderModel::HighBtn));
}

void moveButtons(SliderModel& slider, TonePositions pos) {
    slider.moveTo(SliderModel::LowBtn, pos.Low);
    slider.moveTo(SliderModel::HighBtn, pos.High);
}

} // namespace zumbrel::command
