#include "command/tone_fit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zumbrel::engine;
using namespace zumbrel::command;

namespace {
constexpr double SW = 2055, wB = 180;
constexpr double s = (SW - 2 * wB) / 256; // 1695 / 256
} // namespace

TEST(ToneFit, PositionsFromLevels) {
    struct Case {
        ToneScan scan;
        int low, high;
    };
    const Case cases[] = {
        {{0, 255}, 0, int(std::nearbyint(255 * s + wB))}, // 0 and 1868
        {{128, 128}, int(std::nearbyint(128 * s)), int(std::nearbyint(128 * s + wB))},
        {{255, 0}, 1688, 1689}, // nothing seen: high <= low becomes low + 1
        {{255, 255}, 1688, 1868},
    };
    for (const Case& c : cases) {
        const TonePositions p = autoTonePositions(c.scan, SW, wB, wB);
        EXPECT_EQ(p.Low, c.low) << c.scan.m0;
        EXPECT_EQ(p.High, c.high) << c.scan.m1;
    }
    // A track so narrow that low + 1 reaches its width: high SW - 1, low one less.
    const TonePositions narrow = autoTonePositions({255, 0}, 10, 0, 0);
    EXPECT_EQ(narrow.Low, 9);
    EXPECT_EQ(narrow.High, 9);
    const TonePositions none = autoToneWithoutPicture(SW);
    EXPECT_EQ(none.Low, 0);
    EXPECT_EQ(none.High, 2054);
}
