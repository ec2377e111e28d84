#include "engine/code_page.h"
#include "text/colored_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace zumbrel::text;
using zumbrel::engine::toCodePage;

namespace {

// Colour columns from a list of colours.
QByteArray columns(std::initializer_list<Rgb> colors) {
    QByteArray rgb;
    for (const Rgb& c : colors)
        rgb.append(char(c.r)).append(char(c.g)).append(char(c.b));
    return rgb;
}
const auto* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// The page's text as a reader sees it: the tags gone, the entities read.
QString shownText(const QByteArray& html) {
    const qsizetype from = html.indexOf("<pre"), to = html.indexOf("</pre>");
    QString body = QString::fromUtf8(html.mid(from, to - from));
    body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return body.replace(u"&lt;"_qs, u"<"_qs)
        .replace(u"&gt;"_qs, u">"_qs)
        .replace(u"&amp;"_qs, u"&"_qs);
}

} // namespace

TEST(ColoredText, PaletteOf256TakesTheNearestCubeOrGrey) {
    struct Case {
        Rgb c;
        int index;
    };
    const Case cases[] = {
        {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},
        {{95, 135, 175}, 67},   {{128, 128, 128}, 244}, {{8, 8, 8}, 232},
        {{238, 238, 238}, 255}, {{100, 0, 200}, 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paletteIndex256(c.c), c.index)
            << int(c.c.r) << "," << int(c.c.g) << "," << int(c.c.b);
}

TEST(ColoredText, TerminalRules) {
    EXPECT_TRUE(terminalWantsColor(true, "", "xterm-256color"));
    EXPECT_FALSE(terminalWantsColor(false, "", "xterm"));
    EXPECT_FALSE(terminalWantsColor(true, "1", "xterm"));
    EXPECT_FALSE(terminalWantsColor(true, "", "dumb"));
    EXPECT_FALSE(terminalWantsColor(true, "", ""));
    EXPECT_EQ(terminalColorDepth("truecolor"), ColorDepth::TrueColor);
    EXPECT_EQ(terminalColorDepth("24bit"), ColorDepth::TrueColor);
    EXPECT_EQ(terminalColorDepth(""), ColorDepth::Palette256);
    EXPECT_EQ(defaultColorOf(0x00336699), (Rgb{0x99, 0x66, 0x33}));
    EXPECT_EQ(defaultColorOf(qint32(0x80000005u)), (Rgb{255, 255, 255}));
}

TEST(ColoredText, AnsiEscapesOnlyWhereTheColourChanges) {
    const Rgb red{200, 10, 10}, blue{0, 0, 250};
    // "##" red, a blank in blue that keeps the red, "#" red again, then blue: two escapes.
    const QByteArray rgb = columns({red, red, blue, red, blue});
    EXPECT_EQ(ansiLine("## ##", bytes(rgb), 5, ColorDepth::TrueColor, true),
              QByteArray("\x1b[38;2;200;10;10m## #\x1b[38;2;0;0;250m#\x1b[0m"));
    EXPECT_EQ(ansiLine("## ##", bytes(rgb), 5, ColorDepth::Palette256, true),
              QByteArray("\x1b[38;5;160m## #\x1b[38;5;21m#\x1b[0m"));
    // A line of blanks sets no colour and needs no reset.
    EXPECT_EQ(ansiLine("  ", bytes(rgb), 5, ColorDepth::TrueColor, true), QByteArray("  "));
    // A full-width character takes the mean of its halves; its bytes in the output's encoding.
    const QByteArray zen = toCodePage(u"圏");
    const QByteArray halves = columns({{10, 20, 30}, {21, 40, 60}});
    EXPECT_EQ(ansiLine(zen, bytes(halves), 2, ColorDepth::TrueColor, true),
              "\x1b[38;2;15;30;45m" + QString(u"圏"_qs).toUtf8() + "\x1b[0m");
    EXPECT_EQ(ansiLine(zen, bytes(halves), 2, ColorDepth::TrueColor, false),
              "\x1b[38;2;15;30;45m" + zen + "\x1b[0m");
}

TEST(ColoredText, HtmlPageKeepsTheTextAndItsColours) {
    HtmlStyle style;
    style.title = QStringLiteral("a<b>.jpg");
    style.background = {1, 2, 3};
    const QList<QByteArray> lines = {"#&<", toCodePage(u"○ ○")};
    // Far apart colours: each character its own run, the colours exact.
    CellColors colors{4, columns({{255, 0, 0},
                                  {0, 255, 0},
                                  {0, 0, 255},
                                  {0, 0, 0},
                                  {10, 10, 10},
                                  {10, 10, 10},
                                  {0, 0, 0},
                                  {250, 250, 250}})};
    const QByteArray page = htmlPage(lines, &colors, style);
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n<html lang=\"ja\">"));
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(page.contains("<title>a&lt;b&gt;.jpg</title>"));
    EXPECT_TRUE(page.contains("background:#010203"));
    EXPECT_EQ(shownText(page), u"#&<\n○ ○"_qs);
    for (const char* c : {"#ff0000", "#00ff00", "#0000ff", "#0a0a0a"})
        EXPECT_TRUE(page.contains(c)) << c;
    // Without colours the text takes the foreground colour and no run is coloured.
    const QByteArray plain = htmlPage(lines, nullptr, style);
    EXPECT_FALSE(plain.contains("<span"));
    EXPECT_EQ(shownText(plain), u"#&<\n○ ○"_qs);
    const QByteArray fragment = htmlFragment(lines, &colors, style);
    EXPECT_TRUE(fragment.contains("<span style=\"color:#ff0000\">#</span>"));
    EXPECT_EQ(shownText(fragment), u"#&<\n○ ○"_qs);
    // The face the view draws with comes first, the named font and the fallbacks after it.
    style.fontName = u"ＭＳ ゴシック"_qs;
    style.drawnFontName = u"IPAGothic"_qs;
    EXPECT_TRUE(
        htmlFragment(lines, &colors, style)
            .contains(u"font-family:\"IPAGothic\",\"ＭＳ ゴシック\",\"MS Gothic\","_qs.toUtf8()));
}

TEST(ColoredText, HtmlOfNoiseStaysWithinItsBudget) {
    // Every character another colour: the runs must merge to keep the page small.
    QList<QByteArray> lines;
    CellColors colors{200, {}};
    quint32 seed = 7;
    for (int y = 0; y < 60; ++y) {
        lines.append(QByteArray(200, '#'));
        for (int x = 0; x < 600; ++x) {
            seed = seed * 1664525u + 1013904223u;
            colors.rgb.append(char(seed >> 24));
        }
    }
    const QByteArray page = htmlPage(lines, &colors, HtmlStyle{});
    EXPECT_LE(page.size(), 4 * 60 * 201);
    EXPECT_EQ(shownText(page), QString::fromLatin1(lines.join('\n')));
}
