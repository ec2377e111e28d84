#include "block_fixtures.h"
#include "engine/tone_scan.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::test::greyPicture;

TEST(ToneScan, ScanFindsDarkestAndLightest) {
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
    zumbrel::test::Picture img(1, 1);
    img.set(0, 0, 200, 10, 90);
    const PixelView b = img.view();
    EXPECT_EQ(scanToneLevels(b, {true, false, false}).m0, 200);
    EXPECT_EQ(scanToneLevels(b, {false, true, true}).m1, 50);
    EXPECT_EQ(scanToneLevels(b, {false, false, false}).m0, 100); // none: all three
}
