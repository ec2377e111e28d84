#include "view/twips.h"

#include <gtest/gtest.h>

using namespace zumbrel::view;

// A stored field is rounded halves to even; a value beyond 16 bits leaves the field alone.
TEST(Twips, StoreRoundsToEvenAndSkipsWhatDoesNotFit) {
    struct Case {
        double twips;
        qint16 stored;
    };
    const Case cases[] = {{1500.5, 1500}, {1501.5, 1502},     {-7.5, -8},    {32767.4, 32767},
                          {32767.5, 111}, {-32768.5, -32768}, {-40000, 111}, {1e9, 111}};
    for (const Case& c : cases) {
        qint16 field = 111;
        storeTwips(field, c.twips);
        EXPECT_EQ(field, c.stored) << c.twips;
    }
}

// Pixels stored as whole twips come back as the same pixels at any screen resolution; at 96 dpi a
// pixel is 15 twips.
TEST(Twips, WholePixelsSurviveTheRoundTrip) {
    for (const double dpi : {72.0, 96.0, 120.0, 144.0, 192.0, 0.0})
        for (const int p : {0, 1, 17, 425, -3, 1279})
            EXPECT_EQ(twipsToPixels(pixelsToWholeTwips(p, dpi), dpi), p) << dpi;
    EXPECT_EQ(pixelsToWholeTwips(425, 96), 6375);
    EXPECT_EQ(twipsToPixels(6375, 96), 425);
    EXPECT_EQ(twipsToPixels(7, 96), 0);
    EXPECT_EQ(twipsToPixels(8, 96), 1);
}
