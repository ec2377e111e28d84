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

// One key press is one tone level of the conversion, all the way along the track and back.
TEST(SliderModel, StepLevelVisitsEveryToneLevel) {
    SliderModel low;
    for (int level = 1; level <= 254; ++level) {
        low.stepLevel(Low, 1);
        ASSERT_EQ(low.levels().lo, level);
        ASSERT_EQ(low.levels().hi, 255);
    }
    SliderModel high;
    for (int level = 254; level >= 1; --level) {
        high.stepLevel(High, -1);
        ASSERT_EQ(high.levels().hi, level);
        ASSERT_EQ(high.levels().lo, 0);
    }
}

TEST(SliderModel, StepLevelKeepsTheDragBounds) {
    struct Case {
        const char* what;
        int index, steps;
        ToneRange before, after;
    };
    const Case cases[] = {
        {"low up ten", Low, 10, {0, 255}, {10, 255}},
        {"low below 0", Low, -10, {5, 255}, {0, 255}},
        {"high beyond 255", High, 10, {0, 250}, {0, 255}},
        {"high down ten", High, -10, {0, 255}, {0, 245}},
        {"low pushes high", Low, 10, {100, 105}, {110, 111}},
        {"high pushes low", High, -10, {100, 105}, {95, 96}},
    };
    for (const Case& c : cases) {
        SliderModel m;
        m.stepLevel(High, c.before.hi - 255);
        m.stepLevel(Low, c.before.lo);
        ASSERT_EQ(m.levels().lo, c.before.lo) << c.what;
        ASSERT_EQ(m.levels().hi, c.before.hi) << c.what;
        m.stepLevel(c.index, c.steps);
        EXPECT_EQ(m.levels().lo, c.after.lo) << c.what;
        EXPECT_EQ(m.levels().hi, c.after.hi) << c.what;
    }
    // Touching buttons read as lo, lo + 1; the high button still moves down from there.
    SliderModel m;
    m.stepLevel(Low, 110);
    m.stepLevel(High, -145); // down to the low button
    ASSERT_EQ(m.left(Low) + m.buttonWidth(Low), m.left(High));
    EXPECT_EQ(m.levels().hi, 111);
    m.stepLevel(High, -1);
    EXPECT_EQ(m.levels().lo, 109);
    EXPECT_EQ(m.levels().hi, 110);
}
