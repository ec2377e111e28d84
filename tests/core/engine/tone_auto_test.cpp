#include "block_fixtures.h"
#include "command/slider_model.h"
#include "command/tone_fit.h"
#include "engine/tone_scan.h"
#include "platform/convert_command.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

using namespace zumbrel::engine;
using namespace zumbrel::command;
using namespace zumbrel::platform;
using zumbrel::command::SliderModel;
using zumbrel::testing::greyBlock;
using zumbrel::testing::greyPicture;

namespace {
constexpr double SW = 2055, wB = 180;
constexpr double s = (SW - 2 * wB) / 256; // 1695 / 256
} // namespace

TEST(ToneAuto, ScanFindsDarkestAndLightest) {
    EXPECT_EQ(scanToneLevels(greyBlock(3, 3, [](int x, int y) { return 40 + x + 10 * y; }), {}).m0,
              40);
    const ToneScan scan =
        scanToneLevels(greyBlock(3, 3, [](int x, int y) { return 40 + x + 10 * y; }), {});
    EXPECT_EQ(scan.m1, 62);
    // Black and white in the first row: the scan ends there, with the full range.
    const ToneScan full =
        scanToneLevels(greyBlock(2, 4, [](int x, int y) { return y == 0 ? 255 * x : 128; }), {});
    EXPECT_EQ(full.m0, 0);
    EXPECT_EQ(full.m1, 255);
    // Channels: red 200, green 10, blue 90.
    QImage img(1, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(200, 10, 90));
    const PixelBlock b = zumbrel::platform::readPixelBlock(img);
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
        const TonePositions p = ToneAutoPositions(c.scan, SW, wB, wB);
        EXPECT_EQ(p.Low, c.low) << c.scan.m0;
        EXPECT_EQ(p.High, c.high) << c.scan.m1;
    }
    // A track so narrow that low + 1 reaches its width: high SW - 1, low one less.
    const TonePositions narrow = ToneAutoPositions({255, 0}, 10, 0, 0);
    EXPECT_EQ(narrow.Low, 9);
    EXPECT_EQ(narrow.High, 9);
    const TonePositions none = ToneAutoNoPicture(SW);
    EXPECT_EQ(none.Low, 0);
    EXPECT_EQ(none.High, 2054);
}

TEST(ToneAuto, WholeSequenceMovesTheButtons) {
    zumbrel::settings::Settings settings;
    SliderModel slider;
    // A single level: the high button sits against the low one.
    const QImage grey = greyPicture(4, 4, [](int, int) { return 100; });
    EXPECT_EQ(ToneAuto(grey, {}, settings, slider), QString());
    EXPECT_EQ(slider.left(SliderModel::LowBtn), std::nearbyint(100 * s));
    EXPECT_EQ(slider.left(SliderModel::HighBtn), std::nearbyint(100 * s + wB));
    EXPECT_EQ(settings.Low, slider.left(SliderModel::LowBtn));
    const auto range = sliderToneRange(slider);
    // Positions are whole twips: 662 / s is just below 100, so the run sees 99, and the high end
    // (also 99) becomes lo + 1.
    EXPECT_EQ(range.lo, 99);
    EXPECT_EQ(range.hi, 100);

    // An area out of range: the message, and nothing moves.
    const double before = slider.left(SliderModel::HighBtn);
    EXPECT_EQ(ToneAuto(grey, {true, 10, 10, 20, 20}, settings, slider), u"選択範囲が不正です");
    EXPECT_EQ(slider.left(SliderModel::HighBtn), before);

    // No channel: the scan uses all three and the settings have them all on afterwards.
    settings.Red = settings.Green = settings.Blue = false;
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    EXPECT_EQ(ToneAuto(red, {}, settings, slider), QString());
    EXPECT_TRUE(settings.Red && settings.Green && settings.Blue);
    EXPECT_EQ(sliderToneRange(slider).lo, 85);

    // No picture: the range opens to the whole track within the slider's limits.
    EXPECT_EQ(ToneAuto(QImage(), {}, settings, slider), QString());
    EXPECT_EQ(settings.High, 2054);
    EXPECT_EQ(slider.left(SliderModel::LowBtn), 0);
    EXPECT_EQ(slider.left(SliderModel::HighBtn), 1874);
    EXPECT_EQ(sliderToneRange(slider).hi, 255);
}
