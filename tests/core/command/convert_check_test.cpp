/*
 * Pins down the checks behind the convert command: how width text is parsed and rounded, which
 * refusal comes first, and how far copying the controls into the settings gets before a bad width
 * stops it. Each row is one input traced through the code under test, and an empty message stands
 * for a pass.
 */
#include "command/convert_check.h"
#include "command/slider_model.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

using namespace zumbrel::command;

namespace {
QString u8(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

TEST(ConvertCheck, WidthNotations) {
    struct Case {
        const char* text;
        // Empty when the text is refused. The rows show that full-width digits are read, while
        // hexadecimal, inf, nan, a bare exponent and other scripts' digits are not.
        std::optional<double> number;
    };
    const Case cases[] = {
        {"70", 70},   {" 70 ", 70},  {"+5", 5},     {"-5", -5},   {"2.5", 2.5},     {".5", 0.5},
        {"5.", 5},    {"1e3", 1000}, {"1E2", 100},  {"７０", 70}, {"", {}},         {"abc", {}},
        {"7 0", {}},  {"0x10", {}},  {"1e", {}},    {"e3", {}},   {"inf", {}},      {"nan", {}},
        {"--1", {}},  {".", {}},     {"+.5", 0.5},  {"5.e1", 50}, {"1.5e-1", 0.15}, {"２e+1", 20},
        {"-0", 0},    {"1e+", {}},   {"1e3.5", {}}, {"1..2", {}}, {"+", {}},        {"5e", {}},
        {"1 e3", {}}, {"٢", {}},     {"1\n", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widthNumber(u8(c.text)), c.number) << c.text;
    EXPECT_EQ(widthValue("2.5"), 2); // halves to even
    EXPECT_EQ(widthValue("3.5"), 4);
    // 32767 is the largest width accepted; one more gives no value.
    EXPECT_EQ(widthValue("32767"), 32767);
    EXPECT_EQ(widthValue("32768"), std::nullopt);
}

TEST(ConvertCheck, FirstFailingCheckInOrder) {
    struct Case {
        const char* width;
        bool zen;
        const char* half;
        const char* full;
        bool rgb;
        const char* message; // "" when the check passes
        bool warning;
    };
    // Rows follow the order in which the checks fire: the width text, its upper bound (999.5
    // rounds to 1000, 999.4 to 999), the lower bound (2 for full-width), the matching palette's
    // presence and contents, then the channels. In the full-width palette adjacent half-width
    // pairs pass, so "ab国c" names only the lone "c".
    const Case cases[] = {
        {"70", false, "#@ ", "", true, "", false},
        {"x", false, "", "", false, "桁数の設定が不正です", false},
        {"1e3", false, "#", "", true, "桁数は 999 以下でなければなりません", false},
        {"99999", false, "#", "", true, "桁数は 999 以下でなければなりません", false},
        {"999.4", false, "#", "", true, "", false},
        {"999.5", false, "#", "", true, "桁数は 999 以下でなければなりません", false},
        {"0.5", false, "#", "", true, "桁数は 1 以上でなければなりません", false}, // 0.5 -> 0
        {"1.5", true, "", "国", true, "", false},                                  // 1.5 -> 2
        {"1", true, "", "国", true, "桁数は 2 以上でなければなりません", false},
        {"2", true, "#", "", true, "全角文字パレットの設定が必要です", false},
        {"2", true, "", "ab国c", true, "全角文字パレットに半角文字\"c\"が含まれています。", true},
        {"2", true, "", "a国bc", true, "全角文字パレットに半角文字\"a\"が含まれています。", true},
        {"2", true, "", "ab国cd", false, "少なくとも R,G,B の何れかにチェックが必要です", false},
        {"1", false, "", "国", true, "半角文字パレットの設定が必要です", false},
        {"1", false, "#国圏", "", true, "半角文字パレットに全角文字\"国\"が含まれています。", true},
        {"1", false, "#", "", false, "少なくとも R,G,B の何れかにチェックが必要です", false},
    };
    for (const Case& c : cases) {
        // Only the first of the three channel flags follows c.rgb and the other two stay off, so
        // rgb false leaves no channel on.
        ConvertControls controls{u8(c.width), c.zen, u8(c.half), u8(c.full), c.rgb, false, false};
        const zumbrel::Status r = checkControls(controls);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(r.ok(), *c.message == 0);
        if (r.ok()) continue;
        EXPECT_EQ(r.message().text, u8(c.message));
        EXPECT_EQ(r.message().kind,
                  c.warning ? zumbrel::MessageKind::Warning : zumbrel::MessageKind::Plain);
    }
}

TEST(ConvertCheck, SettingsCopyStopsAtABadWidth) {
    zumbrel::command::SliderModel slider;
    slider.moveTo(zumbrel::command::SliderModel::LowBtn, 300);
    zumbrel::settings::Settings s;
    // The slider positions and the flags ahead of the width are copied before the width is read. A
    // bad width leaves the width at 70 and the palette and channels untouched; only a good width
    // lets them through.
    ConvertControls c{"abc", true, "X", "国", false, true, true, true};
    EXPECT_FALSE(settingsFromControls(c, slider, s));
    EXPECT_EQ(s.Low, 300);
    // 1874 is the high button's untouched position, 2055 - 180 - 1.
    EXPECT_EQ(s.High, 1874);
    EXPECT_TRUE(s.RvFlg);
    EXPECT_TRUE(s.ZenFlg);
    EXPECT_EQ(s.TextWidth, 70); // and everything after it keeps its value
    EXPECT_NE(s.TextTable, "X");
    EXPECT_TRUE(s.Red);
    c.widthText = "120";
    EXPECT_TRUE(settingsFromControls(c, slider, s));
    EXPECT_EQ(s.TextWidth, 120);
    EXPECT_EQ(s.TextTable, "X");
    EXPECT_FALSE(s.Red);
}
