#include "block_fixtures.h"
#include "command/tone_fit.h"
#include "engine/tone_scan.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using namespace zumbrel::command;
using zumbrel::testing::greyPicture;

namespace {
constexpr double SW = 2055, wB = 180;
constexpr double s = (SW - 2 * wB) / 256; // 1695 / 256
} // namespace

TEST(ToneAuto, ScanFindsDarkestAndLightest) {
    const ToneScan scan =
        scanToneLevels(greyPicture(3, 3, [](int x, int y) { return 40 + x + 10 * y; }).view(), {});
    EXPECT_EQ(scan.m0, 40);
    EXPECT_EQ(scan.m1, 62);
    // Black and white in the first row: the scan ends there, with the full range.
    const ToneScan full = scanToneLevels(
        greyPicture(2, 4, [](int x, int y) { return y == 0 ? 255 * x : 128; }).view(), {});
    EXPECT_EQ(full.m0, 0);
    EXPECT_EQ(full.m1, 255);
    // Channels: red 200, green 10, blue 90.
    zumbrel::testing::Picture img(1, 1);
    img.set(0, 0, 200, 10, 90);
    const PixelView b = img.view();
    EXPECT_EQ(scanToneLevels(b, {true, false, false}).m0, 200);
    EXPECT_EQ(scanToneLevels(b, {false, true, true}).m1, 50);
    EXPECT_EQ(scanToneLevels(b, {false, false, false}).m0, 100); // none: all three
}

TEST(ToneAuto, PositionsFromLevels) {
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
