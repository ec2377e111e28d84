#include "command/slider_model.h"

#include <gtest/gtest.h>

using namespace zumbrel::command;

namespace {
constexpr int Low = SliderModel::LowBtn;
constexpr int High = SliderModel::HighBtn;

// A drag: press at grab x inside the button, then move the pointer by dx.
void drag(SliderModel& m, int index, double grab, double dx) {
    m.MovePosX = grab;
    m.SliderMove(index, grab + dx);
}
} // namespace

TEST(SliderModel, InitialStateAndValues) {
    SliderModel m;
    EXPECT_EQ(m.left(Low), 0);
    EXPECT_EQ(m.left(High), 2055 - 180 - 1);
    EXPECT_EQ(m.lowText(), "0");
    EXPECT_EQ(m.highText(), "100");
    EXPECT_EQ(m.upperGrooveY(), 60);
    EXPECT_EQ(m.lowerGrooveY(), 120);
}

TEST(SliderModel, DragsStopAtTheBoundsAndPush) {
    SliderModel m;
    drag(m, Low, 90, 5000); // into the high button: pushes it to the right end
    EXPECT_EQ(m.left(High), 2055 - 180 - 1);
    EXPECT_EQ(m.left(Low), m.left(High) - 180);
    drag(m, High, 90, -5000); // back: pushes the low one to 0, then both stop
    EXPECT_EQ(m.left(Low), 0);
    EXPECT_EQ(m.left(High), 180);
    EXPECT_EQ(m.lowText(), "0");
    EXPECT_EQ(m.highText(), "1");

    m.SliderInit();
    drag(m, Low, 90, -300);
    EXPECT_EQ(m.left(Low), 0);
    drag(m, High, 90, 300);
    EXPECT_EQ(m.left(High), 1874);
    drag(m, High, 90, 1e9); // far outside 16 bits: clamped, no overflow
    EXPECT_EQ(m.left(High), 1874);
    drag(m, Low, 90, -1e9);
    EXPECT_EQ(m.left(Low), 0);
}

TEST(SliderModel, ProgrammaticMovesInOrderLowThenHigh) {
    SliderModel m;
    m.moveTo(Low, 5000);
    m.moveTo(High, 100);
    EXPECT_EQ(m.left(Low), 0);
    EXPECT_EQ(m.left(High), 180);
}

TEST(SliderModel, ShownValuesOnAnotherTravel) {
    SliderModel m(1695 + 360, 180); // travel 1695: unit 16.95
    m.moveTo(Low, 848);
    m.moveTo(High, 1028);
    EXPECT_EQ(m.lowText(), "50");
    EXPECT_EQ(m.highText(), "51");
}

TEST(SliderModel, ToneRangeFromPositions) {
    struct Case {
        double low, high;
        int lo, hi;
    };
    // Design track: s = 1695 / 256.
    const Case cases[] = {
        {0, 1874, 0, 255},
        {0, 180, 0, 1},         // hi = 0 <= lo: becomes lo + 1
        {1694, 1874, 254, 255}, // both at the top: lo 255 is fixed to 254:255
        {-50, 1000, 0, 123},
    };
    for (const Case& c : cases) {
        const ToneRange r = toneRangeFromPositions(c.low, c.high);
        EXPECT_EQ(r.lo, c.lo) << c.low;
        EXPECT_EQ(r.hi, c.hi) << c.high;
    }
    EXPECT_EQ(fixToneRange(-3, -5).lo, 0);
    EXPECT_EQ(fixToneRange(-3, -5).hi, 1);
    EXPECT_EQ(fixToneRange(255, 255).lo, 254);
}
