/*
 * Finds the darkest and lightest channel-averaged level of a pixel block and turns them into
 * tone-slider button positions in twips. scanToneLevels feeds each row to scanRowLevels, which
 * widens the running m0 and m1. ToneAutoPositions scales those levels onto the track, and
 * moveButtons and sliderToneRange connect positions with a SliderModel.
 */
#include "engine/tone_auto.h"

#include "engine/rounding.h"
#include "mainwindow/slider_model.h"

namespace zumbrel::engine {

void scanRowLevels(const unsigned char* row, int W, int pixelBytes, ChannelFlags channels, int& m0,
                   int& m1) {
    channels = effectiveChannels(channels);
    const int c = channelCount(channels);
    const unsigned char* px = row;
    for (int x = 0; x < W; ++x, px += pixelBytes) {
        const int sum =
            (channels.Blue ? px[0] : 0) + (channels.Green ? px[1] : 0) + (channels.Red ? px[2] : 0);
        // Integer division truncates: on two channels, blue 10 and red 11 give level 10.
        const int level = sum / c;
        if (level > m1) m1 = level;
        if (level < m0) m0 = level;
    }
}

ToneScan scanToneLevels(const PixelBlock& block, ChannelFlags channels) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.bytes.constData());
    // With these starting values, a block with no rows returns {255, 0}, where the darkest is
    // above the lightest.
    int m0 = 255, m1 = 0;
    for (int y = 0; y < block.H; ++y) {
        scanRowLevels(bytes + block.offset(0, y), block.W, block.pixelBytes, channels, m0, m1);
        // Once both extremes are seen, no later row can widen the range, so the rest of the block
        // is skipped.
        if (m1 >= 255 && m0 <= 0) break;
    }
    return {m0, m1};
}

TonePositions ToneAutoPositions(ToneScan scan, double SW, double wL, double wH) {
    // s is twips per level: the track less both buttons, over 256 levels. For example, SW 2816
    // with wL and wH 128 gives s 10, so m0 20 gives low 200 and m1 200 gives high 2128.
    const double s = (SW - wL - wH) / 256;
    qint16 low = round16(s * scan.m0);
    qint16 high = round16(s * scan.m1 + wL);
    if (low < 0) low = 0;
    // When the scan leaves high at or below low, high goes one twip past low. If that reaches the
    // track width, high becomes SW - 1 and low moves one below its former value.
    if (high <= low) {
        high = qint16(low + 1);
        if (high >= SW) {
            high = round16(SW - 1);
            low = qint16(low - 1);
        }
    }
    return {low, high};
}

TonePositions ToneAutoNoPicture(double SW) {
    return {0, round16(SW - 1)};
}

mainwindow::ToneRange sliderToneRange(const mainwindow::SliderModel& slider) {
    using mainwindow::SliderModel;
    return mainwindow::toneRangeFromPositions(
        round16(slider.left(SliderModel::LowBtn)), round16(slider.left(SliderModel::HighBtn)),
        slider.width(), slider.buttonWidth(SliderModel::LowBtn),
        slider.buttonWidth(SliderModel::HighBtn));
}

void moveButtons(mainwindow::SliderModel& slider, TonePositions pos) {
    slider.moveTo(mainwindow::SliderModel::LowBtn, pos.Low);
    slider.moveTo(mainwindow::SliderModel::HighBtn, pos.High);
}

} // namespace zumbrel::engine
