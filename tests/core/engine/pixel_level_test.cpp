/*
 * Checks how a pixel's grey level is taken from the chosen colour channels.
 */
#include "block_fixtures.h"
#include "engine/pixel_level.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using zumbrel::test::Picture;

TEST(PixelLevel, ChosenChannelsAveragedDownwards) {
    Picture img(1, 1);
    // Red 255, green 100 and blue 0 show each averaging rule with its own result.
    img.set(0, 0, 255, 100, 0);
    const PixelView b = img.view();
    EXPECT_EQ(pixelLevel(b, 0, 0, {false, true, false}), 100);  // green only
    EXPECT_EQ(pixelLevel(b, 0, 0, {true, false, true}), 127);   // (255 + 0) / 2, floored
    EXPECT_EQ(pixelLevel(b, 0, 0, {true, true, true}), 118);    // 355 / 3
    EXPECT_EQ(pixelLevel(b, 0, 0, {false, false, false}), 118); // none counts as all
}
