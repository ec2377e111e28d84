// zumbrel-convert's colour: terminal escapes, the HTML page, and the page in a real browser.
#include "engine/code_page.h"
#include "settings/live_setting.h"
#include "settings/settings.h"
#include "support/convert_tool.h"
#include "text/colored_text.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zumbrel;

namespace {

// Blocks of 40 x 40 pixels in far apart colours, 8 across and 3 down.
const QRgb kBlocks[3][8] = {
    {0xff0000, 0x00c000, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff, 0x804000, 0x202020},
    {0x40a0ff, 0xff8000, 0x008080, 0x800080, 0xa0a0a0, 0x60ff60, 0xff6090, 0x000080},
    {0x808000, 0xc0c0ff, 0x400000, 0x00ff80, 0xffc080, 0x0080ff, 0x804080, 0x004000}};

class ColorOutput : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString blocks() {
        QImage img(320, 120, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, kBlocks[y / 40][x / 40] | 0xff000000u);
        const QString path = dir.filePath(QStringLiteral("blocks.png"));
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // The colour of cell (line, column) of a text of columns x lines over the blocks.
    static QRgb blockAt(int line, int lines, int column, int columns) {
        return kBlocks[line * 3 / lines][column * 8 / columns];
    }
    // Runs the tool with the environment changed as given.
    test::ToolRun run(const QStringList& args, const QStringList& env = {}) {
        QProcess p;
        QProcessEnvironment e = test::toolEnvironment("C.UTF-8");
        for (const char* name : {"NO_COLOR", "COLORTERM", "TERM"})
            e.remove(QString::fromLatin1(name));
        for (const QString& set : env)
            e.insert(set.section(u'=', 0, 0), set.section(u'=', 1));
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString settingsWithFont(int points) {
        settings::Settings s;
        s.FontSize = qint16(points);
        const QString path = dir.filePath(QStringLiteral("Zumbrel.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(settings::iniBytes(s));
        return path;
    }
};

// One character of an escaped line: what it is and the colour in force.
struct Shown {
    QChar ch;
    QRgb color;
    int index; // the 256-palette index in force, or -1
};

// Reads a line of escapes: every escape must be a colour or the reset.
std::vector<Shown> readEscapes(const QString& line, bool* resetAtEnd) {
    static const QRegularExpression escape(
        QStringLiteral("^\\x1b\\[(?:38;2;(\\d+);(\\d+);(\\d+)|38;5;(\\d+)|(0))m"));
    std::vector<Shown> shown;
    QRgb color = 0;
    int index = -1;
    *resetAtEnd = false;
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] != u'\x1b') {
            shown.push_back({line[i++], color, index});
            *resetAtEnd = false;
            continue;
        }
        const QRegularExpressionMatch m = escape.match(line.mid(i));
        EXPECT_TRUE(m.hasMatch()) << line.mid(i, 12).toStdString();
        if (!m.hasMatch()) return shown;
        if (!m.captured(1).isEmpty())
            color = qRgb(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!m.captured(4).isEmpty()) index = m.captured(4).toInt();
        *resetAtEnd = !m.captured(5).isEmpty();
        i += m.capturedLength();
    }
    return shown;
}

} // namespace

TEST_F(ColorOutput, EscapesCarryEachCellsColourAndLeaveTheCharactersAsTheyAre) {
    const QString picture = blocks();
    const QByteArray plain = run({"-w", "32", picture}).out;
    ASSERT_FALSE(plain.isEmpty());
    for (const char* depth : {"truecolor", ""}) {
        SCOPED_TRACE(depth);
        const test::ToolRun r = run({"-w", "32", "--color", "always", picture},
                                    {QStringLiteral("COLORTERM=") + QString::fromLatin1(depth)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n');
        const QStringList plainLines = QString::fromUtf8(plain).split(u'\n');
        ASSERT_EQ(lines.size(), plainLines.size());
        ASSERT_EQ(lines.last(), QString()); // a final line break, as without colour
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            bool reset = false;
            const std::vector<Shown> shown = readEscapes(lines[i], &reset);
            QString chars;
            for (const Shown& s : shown)
                chars += s.ch;
            EXPECT_EQ(chars, plainLines[i]);
            EXPECT_TRUE(reset) << "line " << i; // every line leaves the terminal clean
            for (int x = 0; x < int(shown.size()); ++x) {
                if (shown[size_t(x)].ch == u' ') continue;
                const QRgb want = blockAt(int(i), int(lines.size() - 1), x, 32);
                if (*depth)
                    EXPECT_EQ(shown[size_t(x)].color & 0xffffff, want) << i << "," << x;
                else
                    EXPECT_EQ(shown[size_t(x)].index,
                              text::paletteIndex256(
                                  {uchar(qRed(want)), uchar(qGreen(want)), uchar(qBlue(want))}))
                        << i << "," << x;
            }
        }
        // Escapes only where the colour changes: at most one a block a line, and a reset.
        EXPECT_LE(r.out.count("\x1b["), (lines.size() - 1) * 9);
    }
    // Never, and auto into a pipe, give the plain text.
    EXPECT_EQ(run({"-w", "32", "--color", "never", picture}, {"TERM=xterm"}).out, plain);
    EXPECT_EQ(run({"-w", "32", picture}, {"TERM=xterm"}).out, plain);
    // In Shift-JIS the characters keep their bytes between the escapes.
    const QByteArray sjis =
        run({"-z", "-w", "32", "--sjis", "--color", "always", picture}, {"COLORTERM=24bit"}).out;
    QByteArray stripped;
    for (qsizetype i = 0; i < sjis.size(); ++i) {
        if (sjis[i] == '\x1b')
            i = sjis.indexOf('m', i);
        else
            stripped += sjis[i];
    }
    EXPECT_EQ(stripped, run({"-z", "-w", "32", "--sjis", picture}).out);
}

TEST_F(ColorOutput, AutoGivesAFileNoEscapes) {
    // (A terminal's case is ConvertTool.OnATerminalColourFollowsItsWishes.)
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_EQ(run({"-w", "8", "-o", out, blocks()}, {"TERM=xterm"}).exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains('\x1b'));
}

TEST_F(ColorOutput, HtmlPageHoldsTheTextAndStaysSmall) {
    const QString picture = blocks();
    const test::ToolRun r = run({"-w", "32", "--format", "html", "--trim", picture});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(r.out.contains("<title>blocks.png</title>"));
    EXPECT_TRUE(r.out.contains("{color:#ff0000}"));
    QString shown = QString::fromUtf8(r.out.mid(r.out.indexOf("<pre>") + 5));
    shown.truncate(shown.indexOf(u"</pre>"));
    shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    shown.replace(u"&amp;"_qs, u"&"_qs);
    EXPECT_EQ(shown + u'\n', QString::fromUtf8(run({"-w", "32", "--trim", picture}).out));

    // A photograph of noise at 200 columns: within four times its plain text.
    QImage noise(800, 500, QImage::Format_RGB32);
    quint32 seed = 3;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    const QString photo = dir.filePath(QStringLiteral("noise.png"));
    ASSERT_TRUE(noise.save(photo));
    const qsizetype html = run({"-w", "200", "--format", "html", photo}).out.size();
    const qsizetype plain = run({"-w", "200", photo}).out.size();
    EXPECT_LE(html, 4 * plain);

    // --output-dir names the page NAME.html; a page is UTF-8, so --sjis is refused.
    ASSERT_EQ(run({"--format", "html", "--output-dir", dir.filePath("out"), picture}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("out/blocks.html")));
    EXPECT_EQ(run({"--format", "html", "--sjis", picture}).exitCode, 2);
    EXPECT_EQ(run({"--color", "sometimes", picture}).exitCode, 2);
}

TEST_F(ColorOutput, HtmlPageLooksRightInABrowser) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString firefox = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
    if (chromium.isEmpty() && firefox.isEmpty()) GTEST_SKIP() << "no browser installed";
    // Full-width squares, 16 across and 6 lines of 32 pixels: each block is 2 x 2 squares.
    const QString page = dir.filePath(QStringLiteral("blocks.html"));
    const test::ToolRun r =
        run({"--settings", settingsWithFont(24), "-z", "-w", "32", "--zen-palette", u"■"_qs,
             "--format", "html", "-o", page, blocks()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QProcess browser;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path()); // the browser's profile stays in here
    browser.setProcessEnvironment(env);
    if (!chromium.isEmpty())
        browser.start(chromium,
                      {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                       "--user-data-dir=" + dir.filePath("profile"), "--screenshot=" + shot,
                       "--window-size=800,400", "file://" + page});
    else
        browser.start(firefox, {"--headless", "--screenshot", shot, "--window-size=800,400",
                                "file://" + page});
    ASSERT_TRUE(browser.waitForFinished(60000));
    const QImage img(shot);
    ASSERT_FALSE(img.isNull()) << browser.readAllStandardError().toStdString();
    // The drawn squares: everything not the page's white background.
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) != 0xffffff) ink |= QRect(x, y, 1, 1);
    ASSERT_GT(ink.width(), 16 * 8) << "too little drawn";
    // The middle of every square shows its cell's colour, as the picture's means give it.
    for (int line = 0; line < 6; ++line)
        for (int column = 0; column < 16; ++column) {
            const int x = ink.left() + (2 * column + 1) * ink.width() / 32;
            const int y = ink.top() + (2 * line + 1) * ink.height() / 12;
            const QRgb got = img.pixel(x, y), want = blockAt(line, 6, column, 16);
            EXPECT_NEAR(qRed(got), qRed(want), 6) << line << "," << column;
            EXPECT_NEAR(qGreen(got), qGreen(want), 6) << line << "," << column;
            EXPECT_NEAR(qBlue(got), qBlue(want), 6) << line << "," << column;
        }
}

TEST_F(ColorOutput, RenderDrawsInColourWhenAskedOrWhenTheWindowDoes) {
    const QString picture = blocks(), png = dir.filePath(QStringLiteral("drawn.png"));
    // The ink of the first block's cells (the top left eighth of the drawing's first third).
    const auto firstBlockInk = [&] {
        const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> ink;
        for (int y = 0; y < img.height() / 3; ++y)
            for (int x = 0; x < img.width() / 8; ++x)
                if ((img.pixel(x, y) & 0xffffff) != 0xffffff)
                    ink.insert(img.pixel(x, y) & 0xffffff);
        return ink;
    };
    settings::Settings s;
    s.ForeColor = 0;
    s.BackColor = 0x00FFFFFF;
    const QString ini = dir.filePath(QStringLiteral("Zumbrel.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(settings::iniBytes(s));
    f.close();
    ASSERT_EQ(run({"--settings", ini, "-w", "32", "--render", png, picture}).exitCode, 0);
    EXPECT_EQ(firstBlockInk(), QSet<QRgb>{0});
    ASSERT_EQ(run({"--settings", ini, "-w", "32", "--color", "always", "--render", png, picture})
                  .exitCode,
              0);
    EXPECT_EQ(firstBlockInk(), QSet<QRgb>{0xff0000});
    // The window's 色付き, kept beside its settings file, is followed under auto.
    ASSERT_TRUE(settings::writeColorText(dir.filePath(QStringLiteral("ZumbrelLive.ini")), true));
    ASSERT_EQ(run({"--settings", ini, "-w", "32", "--render", png, picture}).exitCode, 0);
    EXPECT_EQ(firstBlockInk(), QSet<QRgb>{0xff0000});
    ASSERT_EQ(
        run({"--settings", ini, "-w", "32", "--color", "never", "--render", png, picture}).exitCode,
        0);
    EXPECT_EQ(firstBlockInk(), QSet<QRgb>{0});
}
