/*
 * Checks resolveColor. The named settings codes take their colours from the matching palette
 * roles, and an unknown number such as 0x80000063 falls back to the window text colour. Any other
 * value is read as bytes, red lowest: 0x00123456 gives red 0x56, green 0x34, blue 0x12.
 */
#include "platform/system_colors.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

using namespace zumbrel;

TEST(SystemColors, CodesResolveThroughThePaletteOrTheirBytes) {
    QPalette pal;
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    pal.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    pal.setColor(QPalette::Button, QColor(7, 8, 9));
    pal.setColor(QPalette::Dark, QColor(10, 11, 12));
    pal.setColor(QPalette::Light, QColor(13, 14, 15));
    pal.setColor(QPalette::WindowText, QColor(16, 17, 18));
    struct Case {
        qint32 code;
        QColor want;
    };
    const Case cases[] = {
        {settings::kWindowBackground, QColor(1, 2, 3)},
        {settings::kButtonText, QColor(4, 5, 6)},
        {settings::kButtonFace, QColor(7, 8, 9)},
        {settings::kButtonShadow, QColor(10, 11, 12)},
        {settings::kButtonHighlight, QColor(13, 14, 15)},
        {qint32(0x80000063u), QColor(16, 17, 18)}, // unknown number
        {0x000000FF, QColor(255, 0, 0)},
        {0x00FF0000, QColor(0, 0, 255)},
        {0x00123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolveColor(c.code, pal), c.want) << std::hex << c.code;
}
