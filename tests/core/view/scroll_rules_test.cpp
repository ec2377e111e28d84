/*
 * Tests scrollFit and dragStep.
 */
#include "view/scroll_rules.h"

#include <gtest/gtest.h>

using namespace zumbrel::view;

// The result holds the maximum, the value and whether the bar is enabled. The maximum is surface
// minus viewport, or 0 when the surface fits, and the value is lowered to it: surface 1000,
// viewport 500 and value 700 give maximum 500 and value 500. The maximum is capped at 16777215.
TEST(ScrollRules, FitLowersTheValueToTheNewMaximumAndDisablesWhatFits) {
    struct Case {
        int surface, viewport, current;
        ScrollFit want;
    };
    const Case cases[] = {
        {100, 200, 0, {0, 0, false}},
        {200, 200, 5, {0, 0, false}},
        {0, 300, 0, {0, 0, false}},
        {1000, 300, 0, {700, 0, true}},
        {1000, 300, 700, {700, 700, true}},
        {1000, 500, 700, {500, 500, true}},
        {300, 100, 100, {200, 100, true}},
        // Beyond 16-bit positions: a long text scrolls to its end.
        {90000, 10, 0, {89990, 0, true}},
        {20000000, 10, 5, {16777215, 5, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrollFit(c.surface, c.viewport, c.current), c.want)
            << c.surface << " " << c.viewport << " " << c.current;
}

// The overshoot past 0 or past the limit is divided by 5 and rounded away from zero: 106
// overshoots by 6, giving 1.2 and then 2. Fractions under one beyond an edge (-0.4, -0.5, 100.4)
// give no step.
TEST(ScrollRules, DragStepIsAFifthOfTheOvershootRoundedAwayFromZero) {
    struct Case {
        double pos;
        int step;
    };
    const Case cases[] = {{0, 0},    {50, 0},   {100, 0},   {101, 1},  {105, 1},  {106, 2},
                          {110, 2},  {112, 3},  {-1, -1},   {-5, -1},  {-6, -2},  {-10, -2},
                          {-12, -3}, {-0.4, 0}, {100.4, 0}, {-0.5, 0}, {-1.5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(dragStep(c.pos, 100), c.step) << c.pos;
}
