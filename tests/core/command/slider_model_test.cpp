#include "command/slider_model.h"

#include <gtest/gtest.h>

using namespace zumbrel::command;

namespace {
constexpr int Low = SliderModel::LowBtn;
constexpr int High = SliderModel::HighBtn;

// A drag: press at grab x inside the button, then move the pointer by dx.
void drag(SliderModel& m, int index, double grab, double dx) {
    m.MovePosX = grab;
    m.moveButton(index, grab + dx);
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

    m.resetRange();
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

// One key press is one step of the shown value, all the way along the track and back: the boxes
// show 0..99 and 1..100, and every press changes what they show.
TEST(SliderModel, StepShownVisitsEveryShownValue) {
    SliderModel low;
    for (int value = 1; value <= 99; ++value) {
        low.stepShown(Low, 1);
        ASSERT_EQ(low.lowText(), QString::number(value));
    }
    low.stepShown(Low, 1);
    EXPECT_EQ(low.lowText(), "99") << "the high button is at the end";
    EXPECT_EQ(low.highText(), "100");
    SliderModel high;
    for (int value = 99; value >= 1; --value) {
        high.stepShown(High, -1);
        ASSERT_EQ(high.highText(), QString::number(value));
        ASSERT_EQ(high.lowText(), "0");
    }
}

TEST(SliderModel, StepShownKeepsTheDragBounds) {
    struct Case {
        const char* what;
        int index, steps;
        int lowBefore, highBefore, lowAfter, highAfter; // the boxes' values
    };
    const Case cases[] = {
        {"low up ten", Low, 10, 0, 100, 10, 100},
        {"low below 0", Low, -10, 5, 100, 0, 100},
        {"high beyond 100", High, 10, 0, 95, 0, 100},
        {"high down ten", High, -10, 0, 100, 0, 90},
        {"low pushes high", Low, 10, 40, 45, 50, 51},
        {"high pushes low", High, -10, 40, 45, 34, 35},
        {"touching, high down", High, -1, 40, 41, 39, 40},
        {"touching, low up", Low, 1, 40, 41, 41, 42},
    };
    for (const Case& c : cases) {
        SliderModel m;
        m.stepShown(High, c.highBefore - 100);
        m.stepShown(Low, c.lowBefore);
        ASSERT_EQ(m.lowText().toInt(), c.lowBefore) << c.what;
        ASSERT_EQ(m.highText().toInt(), c.highBefore) << c.what;
        m.stepShown(c.index, c.steps);
        EXPECT_EQ(m.lowText().toInt(), c.lowAfter) << c.what;
        EXPECT_EQ(m.highText().toInt(), c.highAfter) << c.what;
        EXPECT_LT(m.levels().lo, m.levels().hi) << c.what;
    }
    // From a dragged position between two starts, a press goes to the next value's start.
    SliderModel m;
    m.MovePosX = 0;
    m.moveButton(Low, 860); // 860 / 16.95 = 50.7: shows 50
    ASSERT_EQ(m.lowText(), "50");
    m.stepShown(Low, -1);
    EXPECT_EQ(m.lowText(), "49");
    m.stepShown(Low, 1);
    EXPECT_EQ(m.lowText(), "50");
}
