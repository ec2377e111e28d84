#include "engine/area_rect.h"

#include <gtest/gtest.h>

#include <climits>

using namespace zumbrel::engine;

TEST(AreaRect, ClipsToThePictureOrRefuses) {
    struct Case {
        AreaSelection area;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {{false, 5, 5, 6, 6}, QRect(0, 0, 100, 100)},    // no area: the whole picture
        {{true, -10, 5, 20, 30}, QRect(0, 5, 20, 25)},   // clipped at the left
        {{true, 20, 30, -10, 5}, QRect(0, 5, 20, 25)},   // corners in the other order
        {{true, 90, 90, 130, 95}, QRect(90, 90, 10, 5)}, // clipped at the right
        {{true, 120, 0, 150, 20}, std::nullopt},         // wholly right of it
        {{true, -30, 0, -5, 20}, std::nullopt},          // wholly left of it
        {{true, 100, 10, 140, 20}, std::nullopt},        // starting at the right edge
        {{true, 10, 10, 10, 50}, std::nullopt},          // no width
        {{true, -40000, -40000, 40000, 40000}, QRect(0, 0, 100, 100)},
        {{true, INT_MIN, INT_MIN, INT_MAX, INT_MAX}, QRect(0, 0, 100, 100)}, // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.area.X1 << "," << c.area.Y1 << "," << c.area.X2 << "," << c.area.Y2);
        EXPECT_EQ(areaRect(c.area, 100, 100), c.expected);
    }
}
