#include "command/convert_session.h"
#include "core/engine/block_fixtures.h"
#include "messages/messages.h"
#include "settings/settings.h"

#include <QHash>
#include <gtest/gtest.h>

#include <cmath>

using namespace zumbrel;
using namespace zumbrel::command;
using zumbrel::test::greyPicture;
using zumbrel::test::noise;
using zumbrel::test::Picture;

namespace {

constexpr double SW = 2055, wB = 180;
constexpr double s = (SW - 2 * wB) / 256; // 1695 / 256

ConvertControls controls(const QString& width = QStringLiteral("40")) {
    ConvertControls c;
    c.widthText = width;
    c.textTable = QString::fromUtf16(engine::kDefaultTextTable);
    c.zenTable = QString::fromUtf16(engine::kDefaultZenTable);
    return c;
}

// The lines a streamed run sends, fed every row of the picture as a decoder would.
Outcome<QByteArray> streamed(ConvertSession& session, const Picture& picture,
                             const engine::AreaSelection& area, bool autoTone) {
    QByteArray text;
    Outcome<StreamedRun> started =
        session.convertStream(picture.W, picture.H, area, autoTone, [&](QByteArrayView line) {
            if (!text.isEmpty()) text.append("\r\n");
            text.append(line);
            return true;
        });
    if (!started) return started.message();
    for (int y = started->area.top(); y <= started->area.bottom(); ++y)
        started->run->addRow(picture.view().pixel(started->area.left(), y));
    started->run->finish();
    return text;
}

QString u8(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A meter from a table, so the ordering rule is tested apart from fonts.
engine::DarknessMeter table(QHash<QString, qint64> counts) {
    return [counts](const QString& unit) { return counts.value(unit, 0); };
}

} // namespace

TEST(ConvertSession, RestoresTheSliderFromSavedPositions) {
    settings::Settings saved;
    SliderModel slider;
    slider.moveTo(SliderModel::LowBtn, 500);
    saved.Low = -1;
    EXPECT_FALSE(restoreSlider(slider, saved)); // none saved: the ends
    EXPECT_EQ(slider.left(SliderModel::LowBtn), 0);
    EXPECT_EQ(slider.left(SliderModel::HighBtn), 1874);
    saved.Low = 300;
    saved.High = 5000; // beyond the track: held at its end
    EXPECT_TRUE(restoreSlider(slider, saved));
    EXPECT_EQ(slider.left(SliderModel::LowBtn), 300);
    EXPECT_EQ(slider.left(SliderModel::HighBtn), 1874);
}

TEST(ConvertSession, ToneAutoGivesThePositionsTheCallerMovesTo) {
    settings::Settings settings;
    SliderModel slider;
    // A single level: the high button sits against the low one.
    const Picture grey = greyPicture(4, 4, [](int, int) { return 100; });
    ConvertSession session(controls(), slider, settings);
    const Outcome<TonePositions> pos = session.toneAuto(grey.view(), {});
    ASSERT_TRUE(pos.ok());
    EXPECT_EQ(slider.left(SliderModel::LowBtn), 0); // the session moves no button
    moveButtons(slider, *pos);
    EXPECT_EQ(slider.left(SliderModel::LowBtn), std::nearbyint(100 * s));
    EXPECT_EQ(slider.left(SliderModel::HighBtn), std::nearbyint(100 * s + wB));
    EXPECT_EQ(settings.Low, slider.left(SliderModel::LowBtn));
    // Positions are whole twips: 662 / s is just below 100, so the run sees 99, and the high end
    // (also 99) becomes lo + 1.
    EXPECT_EQ(session.toneRange().lo, 99);
    EXPECT_EQ(session.toneRange().hi, 100);

    // An area out of range: the message, and no position.
    const Outcome<TonePositions> outside = session.toneAuto(grey.view(), {true, 10, 10, 20, 20});
    ASSERT_FALSE(outside.ok());
    EXPECT_EQ(outside.message(), msg::areaOutOfRange());

    // No channel: the scan uses all three and the settings have them all on afterwards.
    ConvertControls none = controls();
    none.red = none.green = none.blue = false;
    ConvertSession noChannel(none, slider, settings);
    Picture red(2, 2);
    for (int i = 0; i < 4; ++i)
        red.set(i % 2, i / 2, 255, 0, 0);
    moveButtons(slider, *noChannel.toneAuto(red.view(), {}));
    EXPECT_TRUE(settings.Red && settings.Green && settings.Blue);
    EXPECT_EQ(sliderToneRange(slider).lo, 85);

    // No picture: the range opens to the whole track within the slider's limits.
    moveButtons(slider, *session.toneAuto({}, {}));
    EXPECT_EQ(settings.High, 2054);
    EXPECT_EQ(slider.left(SliderModel::LowBtn), 0);
    EXPECT_EQ(slider.left(SliderModel::HighBtn), 1874);
    EXPECT_EQ(sliderToneRange(slider).hi, 255);
}

TEST(ConvertSession, RunRefusesOrConvertsTheAreaInPlace) {
    settings::Settings settings;
    SliderModel slider;
    ConvertSession session(controls(), slider, settings);
    ASSERT_TRUE(session.check().ok());
    session.copySettings();
    const Picture picture = noise(50, 30, 4);
    const QRect r(7, 3, 25, 20);
    const engine::AreaSelection area{true, r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    const auto text = session.run(picture.view(), area);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(**text, *engine::convertText(picture.copy(r).view(), runParams(settings, 0, 255)));
    EXPECT_EQ(**session.run({}, area), QByteArray()); // no picture: the empty text
    EXPECT_EQ(session.run(picture.view(), {true, 60, 0, 70, 10}).message(), msg::areaOutOfRange());
    // 999 columns over a picture a pixel wide and 32767 high: beyond the size limit.
    ConvertSession wide(controls(QStringLiteral("999")), slider, settings);
    ASSERT_TRUE(wide.convert(picture.view(), {}).ok());
    const Picture tall = zumbrel::test::flatPicture(1, 32767, 0);
    EXPECT_EQ(wide.run(tall.view(), {}).message(), msg::textTooLong());
    // The whole command: the check's refusal comes first and nothing is copied.
    settings.TextWidth = 5;
    ConvertSession bad(controls(QStringLiteral("0")), slider, settings);
    EXPECT_EQ(bad.convert(picture.view(), {}).message(), msg::widthTooSmall(false));
    EXPECT_EQ(settings.TextWidth, 5);
}

TEST(ConvertSession, StreamedRunMatchesTheWindowsSequence) {
    // The tool's automatic range in the same pass equals the double-click and then the command.
    const Picture picture = greyPicture(61, 47, [](int x, int y) { return 70 + (x * 7 + y) % 90; });
    for (const bool autoTone : {false, true})
        for (const engine::AreaSelection& area :
             {engine::AreaSelection{}, engine::AreaSelection{true, 5, 40, 50, 3}}) {
            settings::Settings windowSettings, toolSettings;
            SliderModel windowSlider, toolSlider;
            ConvertSession window(controls(), windowSlider, windowSettings);
            if (autoTone) moveButtons(windowSlider, *window.toneAuto(picture.view(), area));
            const auto expected = window.convert(picture.view(), area);
            ConvertSession tool(controls(), toolSlider, toolSettings);
            const auto text = streamed(tool, picture, area, autoTone);
            ASSERT_TRUE(expected.ok() && text.ok());
            EXPECT_EQ(*text, **expected) << autoTone;
            EXPECT_EQ(toolSettings.Low, windowSettings.Low);
        }
}

TEST(ConvertSession, StreamedRefusalsInTheCommandsOrder) {
    const Picture picture = noise(20, 20, 2);
    const engine::AreaSelection outside{true, 30, 30, 40, 40};
    struct Case {
        const char* width;
        engine::AreaSelection area;
        bool autoTone;
        Message expected;
    };
    const Case cases[] = {
        {"abc", outside, true, msg::areaOutOfRange()}, // the double-click's refusal first
        {"abc", outside, false, msg::widthInvalid()},  // then the check
        {"40", outside, false, msg::areaOutOfRange()},
    };
    for (const Case& c : cases) {
        settings::Settings settings;
        SliderModel slider;
        ConvertSession session(controls(QString::fromUtf8(c.width)), slider, settings);
        const auto text = streamed(session, picture, c.area, c.autoTone);
        ASSERT_FALSE(text.ok()) << c.width;
        EXPECT_EQ(text.message(), c.expected) << c.width << " " << c.autoTone;
    }
    settings::Settings settings;
    SliderModel slider;
    ConvertSession wide(controls(QStringLiteral("999")), slider, settings);
    EXPECT_EQ(wide.convertStream(1, 32767, {}, true, {}).message(), msg::textTooLong());
}

TEST(ConvertSession, SortedPaletteReplacesTheControls) {
    settings::Settings settings;
    SliderModel slider;
    ConvertControls c = controls();
    c.textTable = QStringLiteral(".#");
    ConvertSession session(c, slider, settings);
    const auto sorted = session.sortPalette(
        false, [](const QString& unit) { return qint64(unit == QStringLiteral("#") ? 9 : 1); });
    ASSERT_TRUE(sorted.ok());
    EXPECT_EQ(session.controls().textTable, QStringLiteral("#."));
    EXPECT_EQ(session.controls().zenTable, c.zenTable);
}

TEST(Palette, SortOrdersByCountThenByTextDescending) {
    // A and B equally dark: B first. Identical units stay together.
    const auto r = sortPaletteByTone(QStringLiteral("AB.#A"), false,
                                     table({{"A", 5}, {"B", 5}, {"#", 9}, {".", 1}}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, QStringLiteral("#BAA."));
    EXPECT_EQ(*sortPaletteByTone(QStringLiteral("ba"), false, table({})), QStringLiteral("ba"));
    EXPECT_EQ(*sortPaletteByTone(QStringLiteral("   "), false, table({})), QStringLiteral("   "));
    EXPECT_EQ(*sortPaletteByTone(QStringLiteral("x"), false, table({})), QStringLiteral("x"));
}

TEST(Palette, SortRefusesFullWidthInHalfWidthPalette) {
    const auto r = sortPaletteByTone(u8("#国x"), false, table({}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message().text, u8("全角文字\"国\"が含まれています。"));
    EXPECT_EQ(r.message().kind, zumbrel::MessageKind::Warning);
}

TEST(Palette, FullWidthSortPairsAndDoubles) {
    const auto r = sortPaletteByTone(u8("ab国c"), true, table({{u8("ab"), 3}, {u8("国"), 50}}));
    EXPECT_EQ(*r, u8("国abcc")); // one character longer than the input
}
