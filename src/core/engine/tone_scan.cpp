/*
 * Finds the darkest and lightest levels over rows of pixels. A pixel's level is the mean of its
 * counted channels. scanToneLevels passes the shared m0 and m1 to scanRowLevels for each row.
 */
#include "engine/tone_scan.h"

namespace zumbrel::engine {

void scanRowLevels(const unsigned char* row, int W, ChannelFlags channels, int& m0, int& m1) {
    channels = effectiveChannels(channels);
    const int c = channelCount(channels);
    const unsigned char* px = row;
    for (int x = 0; x < W; ++x, px += PixelView::kPixelBytes) {
        const int sum =
            (channels.Blue ? px[0] : 0) + (channels.Green ? px[1] : 0) + (channels.Red ? px[2] : 0);
        // Integer division truncates: blue 10 and green 11 over two channels gives 10.
        const int level = sum / c;
        if (level > m1) m1 = level;
        if (level < m0) m0 = level;
    }
}

ToneScan scanToneLevels(const PixelView& view, ChannelFlags channels) {
    int m0 = 255, m1 = 0;
    for (int y = 0; y < view.H; ++y) {
        scanRowLevels(view.row(y), view.W, channels, m0, m1);
        // Both extremes have been seen, so no later row can widen the range.
        if (m1 >= 255 && m0 <= 0) break;
    }
    return {m0, m1};
}

} // namespace zumbrel::engine
