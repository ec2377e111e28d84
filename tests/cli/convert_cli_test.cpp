/*
 * Runs the built zumbrel-convert as a child process and checks its exit codes, its standard output
 * and error, and the files it leaves or refuses to write. Most tests build small grey PNGs in a
 * temporary folder through the ConvertTool fixture and compare the tool's bytes with in-process
 * conversions, recorded digests or other runs of the tool. onTerminalOf gives the tool a
 * pseudo-terminal as standard output, so the paths taken only on a terminal (width and colour) are
 * reached. Other tests impose resource limits with prlimit, send signals, or exec the tool
 * directly when raw bytes must reach it untouched.
 */
#include "command/convert_check.h"
#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/text_convert.h"
#include "platform/surface.h"
#include "platform/text_renderer.h"
#include "settings/settings.h"
#include "support/convert_tool.h"
#include "support/other_user.h"
#include "support/sanitizer.h"
#include "text/margin_removal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace zumbrel;

namespace {

using Result = test::ToolRun;
// test::runConvertTool gives the exit code, the raw standard output and the standard error as a
// string.
Result convert(const QStringList& args) {
    return test::runConvertTool(args);
}

// The path of a file under the test data folder, as in data("good/px6x4.png").
QString data(const char* name) {
    return QStringLiteral(ZUMBREL_TEST_DATA "/") + name;
}
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// The columns the first line of a UTF-8 text takes: two for a full-width character.
int textColumns(const QByteArray& utf8) {
    int columns = 0;
    // When there is no line break, indexOf gives -1 and left(-1) keeps the whole text. For example
    // "ab国\n" counts 1 + 1 + 2 = 4 columns.
    for (const QChar ch : QString::fromUtf8(utf8.left(utf8.indexOf('\n'))))
        columns += ch.unicode() < 0x80 ? 1 : 2;
    return columns;
}

// What the tool writes to a terminal of that many columns (0: one that gives no size). Without
// colours unless env turns them on.
QByteArray onTerminalOf(const QStringList& args, const char* locale, int columns = 0,
                        const QStringList& env = {"NO_COLOR=1"}) {
    // The tool writes to the slave side of a new pseudo-terminal, so its standard output is a
    // terminal; the test reads the master side.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    const int s = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(s, &t);
    // Without OPOST the master reads exactly the bytes the tool wrote, with line breaks that
    // compare equal to a pipe's.
    t.c_oflag &= ~tcflag_t(OPOST); // the bytes as written, no LF -> CR LF
    ::tcsetattr(s, TCSANOW, &t);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = ushort(columns);
    ::ioctl(s, TIOCSWINSZ, &size);
    QProcess p;
    QProcessEnvironment environment = test::toolEnvironment(locale);
    // Clears the host's width and colour settings, so only the env list decides; by default it
    // adds NO_COLOR=1.
    for (const char* name : {"COLUMNS", "NO_COLOR", "COLORTERM", "TERM"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& set : env)
        environment.insert(set.section(u'=', 0, 0), set.section(u'=', 1));
    p.setProcessEnvironment(environment);
    // QProcess opens the slave by its path as the tool's standard output.
    p.setStandardOutputFile(slave);
    p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    QByteArray out;
    char buf[4096];
    ssize_t n;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    while ((n = ::read(master, buf, sizeof buf)) > 0)
        out.append(buf, n);
    ::close(s);
    ::close(master);
    return out;
}

class ConvertTool : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A grey picture saved as PNG: pixel (x, y) has every channel at level(x, y).
    QString picture(const char* name, int w, int h, const std::function<int(int, int)>& level) {
        // level is called for each pixel and fills all three channels, so the picture is grey.
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgb(level(x, y), level(x, y), level(x, y)));
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // Levels of a one-row picture, one pixel a column.
    QString row(const char* name, std::initializer_list<int> levels) {
        const std::vector<int> v(levels);
        // The vector is captured by value, so the lambda stays valid inside picture().
        return picture(name, int(v.size()), 1, [v](int x, int) { return v[size_t(x)]; });
    }
    QString file(const char* name, const QByteArray& bytes) {
        // The file lands in the temporary folder, which is removed with the fixture.
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(ConvertTool, BadUsageExits2) {
    const QString pic = row("p.png", {0});
    // Each case must end with exit code 2, print nothing to standard output, and point to --help
    // on standard error.
    const QList<QStringList> cases = {
        {},
        {"--bogus", pic},
        {"--width"},
        {"--channels", "rgx", pic},
        {"--channels", "", pic},
        {"--tone", "10-20", pic},
        {"--tone", "a:b", pic},
        {"--area", "1,2,3", pic},
        {"--tone", "0:9", "--auto-tone", pic},
        {"--mode", "shade", pic},
        {"--utf8=yes", pic},
        {"-w"},
        {"-q", pic},
        {"-j", "0", pic},
        {"--jobs", "many", pic},
        {"-o", dir.filePath("o.txt"), pic, pic},
        {"--output", dir.filePath("o.txt"), "--output-dir", dir.path(), pic},
        {"--render", dir.filePath("o.png"), pic, pic},
        {"--render", "png", pic},
        {"--output-dir", dir.path(), "-"},
        // Both would be written to DIR/p.txt.
        {"--output-dir", dir.filePath("out"), pic, data("good/px6x4.png").replace("px6x4", "p")},
    };
    for (const QStringList& args : cases) {
        const Result r = convert(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("--help"));
    }
    const Result help = convert({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Made from the parser's table, wrapped for a classic terminal.
    for (const QByteArray& line : help.out.split('\n'))
        EXPECT_LT(line.size(), 80) << line.constData();
    // The short form is listed beside the long one.
    EXPECT_TRUE(help.out.contains("  -h, --help"));
    const Result v = convert({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_TRUE(v.out.startsWith("zumbrel-convert "));
}

TEST_F(ConvertTool, AnOutputOntoAnInputOrAnotherOutputIsRefusedUnderAnyName) {
    // The picture p.png is reached below under several other names: a symbolic link, a hard link
    // and a path through sub/.. .
    const QString pic = row("p.png", {0, 255});
    const QString bmp = dir.filePath("q.bmp");
    ASSERT_TRUE(QFile::copy(data("good/px6x4.bmp"), bmp));
    ASSERT_TRUE(QFile::link(pic, dir.filePath("link.png")));
    // hard.txt shares p.png's file, so a text output named hard.txt would overwrite the picture.
    ASSERT_EQ(::link(QFile::encodeName(pic).constData(),
                     QFile::encodeName(dir.filePath("hard.txt")).constData()),
              0);
    ASSERT_TRUE(QDir().mkdir(dir.filePath("sub")));
    const QString other = dir.filePath("sub/../p.png");
    const QString ini = file("s.ini", settings::iniBytes(settings::Settings()));
    // A settings file with a picture's extension, used to test that --render cannot write over it.
    const QString iniPng = file("s.png", settings::iniBytes(settings::Settings()));
    // fresh.png does not exist; the two spellings of its path must still be seen as one file.
    const QString fresh = dir.filePath("fresh.png"), freshOther = dir.filePath("sub/../fresh.png");
    struct Case {
        QStringList args;
        QString message; // names both files
    };
    // The text placed between the output's name and the picture's name in the messages.
    const QString overPicture = " would overwrite the picture ";
    const QList<Case> cases = {
        {{"--output-dir", dir.path(), "--render", "png", pic},
         "--render " + dir.filePath("p.png") + overPicture + pic},
        {{"--output-dir", dir.path(), "--render", "x.bmp", bmp},
         "--render " + dir.filePath("q.bmp") + overPicture + bmp},
        {{"-o", pic, pic}, "--output " + pic + overPicture + pic},
        {{"-o", dir.filePath("hard.txt"), pic},
         "--output " + dir.filePath("hard.txt") + overPicture},
        {{"--render", dir.filePath("link.png"), pic}, "--render " + dir.filePath("link.png")},
        {{"--render", other, pic}, "--render " + other + overPicture + pic},
        {{"--output-dir", dir.path(), pic, dir.filePath("hard.txt")}, // DIR/hard.txt
         "--output-dir " + dir.filePath("hard.txt") + overPicture},
        {{"--settings", ini, "-o", ini, pic},
         "--output " + ini + " would overwrite the settings file " + ini},
        {{"--settings", iniPng, "--render", iniPng, pic},
         "--render " + iniPng + " would overwrite the settings file " + iniPng},
        // Two outputs onto one file, there or yet to be made.
        {{"-o", fresh, "--render", freshOther, pic},
         "--output " + fresh + " and --render " + freshOther + " name the same file"},
        {{"-o", dir.filePath("q.bmp"), "--render", bmp, pic}, " name the same file"},
    };
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The bytes are taken before the runs; the checks after the loop show that no refused run
    // wrote anything.
    const QByteArray picBytes = bytes(pic), bmpBytes = bytes(bmp), iniBytes = bytes(ini);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = convert(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith("zumbrel-convert: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_EQ(bytes(pic), picBytes);
    EXPECT_EQ(bytes(bmp), bmpBytes);
    EXPECT_EQ(bytes(ini), iniBytes);
    // Not even a new file was made for the refused pair of outputs.
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(ConvertTool, RefusalsAndBadValuesSayWhyWithTheProgramsName) {
    const QString pic = picture("p.png", 8, 8, [](int x, int) { return x * 30; });
    const QString note = file("note.txt", "not a picture");
    settings::Settings narrow, noChannel, fullWidth;
    // A width of 0 is refused at conversion time with exit code 1, not as bad usage.
    narrow.TextWidth = 0;
    noChannel.Red = noChannel.Green = noChannel.Blue = false;
    // A full-width character in the half-width palette, which --sort-palette rejects.
    fullWidth.TextTable = u8("#国");
    const QString narrowIni = file("narrow.ini", settings::iniBytes(narrow));
    const QString noChannelIni = file("nochannel.ini", settings::iniBytes(noChannel));
    const QString fullWidthIni = file("full.ini", settings::iniBytes(fullWidth));
    // Written by hand with Windows line breaks, holding only ZenFlg.
    const QString zenIni = file("zen.ini", "[Settings]\r\nZenFlg=True\r\n");
    // Only usage errors (exit code 2) end with this hint; the exit-1 cases below carry no hint.
    const QString help = "\nTry 'zumbrel-convert --help'.";
    struct Case {
        QStringList args;
        int exitCode;
        QString message; // after "zumbrel-convert: "
    };
    const QList<Case> cases = {
        // Pictures, and values of a settings file: the path as given, and what was found.
        {{note}, 1, note + ": unsupported format"},
        {{data("bad/truncated.jpg")}, 1, data("bad/truncated.jpg") + ": damaged or cut"},
        {{dir.filePath("missing.png")}, 1, dir.filePath("missing.png") + ": no such file"},
        {{"--settings", narrowIni, pic}, 1, "the width must be 1 or more"},
        {{"--settings", noChannelIni, pic}, 1, "at least one of the channels R, G, B must count"},
        {{"--settings", noChannelIni, "--auto-tone", pic},
         1,
         "at least one of the channels R, G, B must count"},
        {{"--settings", fullWidthIni, "--sort-palette", pic},
         1,
         u8("the palette holds the full-width character \"国\"")},
        // Values of the command line: bad usage, saying what is allowed.
        {{"--width", "x", pic}, 2, "-w/--width takes a number of columns from 1 to 999" + help},
        {{"-w", "1e3", pic}, 2, "-w/--width takes a number of columns from 1 to 999" + help},
        {{"-w", "0", pic}, 2, "-w/--width takes a number of columns from 1 to 999" + help},
        {{"--zenkaku", "--width", "1", pic},
         2,
         "-w/--width takes a number of columns from 2 to 999 with --zenkaku" + help},
        {{"--settings", zenIni, "-w", "1", pic},
         2,
         "-w/--width takes a number of columns from 2 to 999 with --zenkaku" + help},
        {{"--height", "0", pic}, 2, "--height takes a number of lines from 1 to 32767" + help},
        {{"--size", "80", pic},
         2,
         "--size takes WxH: W columns from 1 to 999, H lines from 1 to 32767" + help},
        {{"--size", "80x20", "--height", "5", pic},
         2,
         "--size excludes -w/--width and --height" + help},
        {{"--zen-palette", u8("ab国c"), pic},
         2,
         "--zen-palette: the full-width palette holds the half-width character \"c\"" + help},
        {{"--palette", u8("#国 "), pic},
         2,
         u8("--palette: the half-width palette holds the full-width character \"国\"") + help},
        {{"--palette", "", pic}, 2, "--palette needs at least one character" + help},
        {{"--palette", u8("#é "), pic},
         2,
         u8("--palette: the character \"é\" (U+00E9) is not in Shift-JIS (code page 932)") + help},
        {{"--zen-palette", u8("＃😀"), pic},
         2,
         u8("--zen-palette: the character \"😀\" (U+1F600) is not in Shift-JIS (code page 932)") +
             help},
        {{"--channels", "none", pic},
         2,
         "--channels takes one or more of the letters r, g, b" + help},
        {{"--tone", "300:10", pic},
         2,
         "--tone takes LO:HI, whole numbers from 0 to 255 with LO below HI" + help},
        {{"--tone", "-5:200", pic},
         2,
         "--tone takes LO:HI, whole numbers from 0 to 255 with LO below HI" + help},
        {{"--tone", "200:100", pic},
         2,
         "--tone takes LO:HI, whole numbers from 0 to 255 with LO below HI" + help},
        {{"--settings", pic, pic}, 2, pic + " is not a settings file (Zumbrel.ini)" + help},
        {{"--settings", note, pic}, 2, note + " is not a settings file (Zumbrel.ini)" + help},
        {{"--area", "8,0,20,5", pic},
         2,
         pic + ": --area lies outside the picture (8 x 8 pixels: X from 0 to 7, Y from 0 to 7)" +
             help},
        {{"--area", "-30,0,-5,20", "--auto-tone", pic},
         2,
         pic + ": --area lies outside the picture (8 x 8 pixels: X from 0 to 7, Y from 0 to 7)" +
             help},
        {{"-dash.png"},
         2,
         "unknown option -dash.png (for a file of that name, use -- or ./-dash.png)" + help},
        {{"-q", pic}, 2, "unknown option -q" + help},
        {{"--frob", pic}, 2, "unknown option --frob" + help},
        {{"--utf8=yes", pic}, 2, "--utf8 takes no value" + help},
        {{pic, "-w"}, 2, "-w needs a value" + help},
    };
    for (const Case& c : cases) {
        const Result r = convert(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(r.exitCode, c.exitCode);
        // The whole of standard error is compared, down to its single trailing line break.
        EXPECT_EQ(r.err, "zumbrel-convert: " + c.message + u'\n');
        EXPECT_TRUE(r.out.isEmpty());
    }
    // A settings file named on purpose that cannot be used is said, never taken as the defaults.
    QFile big(dir.filePath("big.ini"));
    // A file of zeros one byte over kMaxIniSize; none.ini is never made. Both must fail by name
    // with exit code 1.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(settings::kMaxIniSize + 1));
    big.close();
    for (const char* name : {"none.ini", "big.ini"}) {
        const Result unusable = convert({"--settings", dir.filePath(name), pic});
        EXPECT_EQ(unusable.exitCode, 1) << name;
        EXPECT_TRUE(unusable.err.contains(name)) << name;
        EXPECT_TRUE(unusable.out.isEmpty()) << name;
    }
}

TEST_F(ConvertTool, OutputIsTheKernelsBytesForEveryFormat) {
    for (const char* name :
         {"good/px6x4.bmp", "good/px6x4_bmp3.bmp", "good/px6x4.gif", "good/px6x4.jpg",
          "good/px6x4.png", "good/px6x4.ico", "good/grad64x48.gif", "good/grad64x48.jpg"}) {
        SCOPED_TRACE(name);
        for (const char* width : {"3", "70"}) {
            // Each width is converted both in process and by the tool, with default settings apart
            // from TextWidth.
            settings::Settings s;
            s.TextWidth = qint16(QByteArray(width).toInt());
            const QImage picture = *platform::loadPicture(data(name));
            const auto expected =
                engine::convertText(platform::pixelView(picture), command::runParams(s, 0, 255));
            const Result r = convert({"--width", width, data(name)});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, expected.value());
        }
    }
}

TEST_F(ConvertTool, OutputUnchangedForEveryRecordedPictureAndOptionSet) {
    // Recorded from the tool before it decoded pictures itself and converted while decoding:
    // the same bytes for every format, width and form.
    QFile table(data("expected_outputs.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    int cases = 0;
    // Each row holds four tab-separated fields: the picture under good/, the options separated by
    // spaces, the output size, and the output's SHA-256 in hex.
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split('\t');
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        // Recorded in Shift-JIS unless the options say --utf8, whatever the locale.
        QStringList args = QStringList{"--sjis"} + QString::fromUtf8(f[1]).split(u' ');
        args.append(data("good/") + QString::fromUtf8(f[0]));
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result r = convert(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.size(), f[2].toLongLong());
        EXPECT_EQ(QCryptographicHash::hash(r.out, QCryptographicHash::Sha256).toHex(), f[3]);
        ++cases;
    }
    // More than 150 rows must have run, so a cut or emptied table fails too.
    EXPECT_GT(cases, 150);
}

TEST_F(ConvertTool, WorkedExamplesAndOutputForms) {
    const QString halves = picture("halves.png", 4, 4, [](int x, int) { return x < 2 ? 0 : 255; });
    // Two columns over 4 x 4 pixels: the black left half gives '#', the white right half a space.
    EXPECT_EQ(convert({"--width", "2", halves}).out, QByteArray("# "));
    // Full-width with 3 columns: one cell over all 16 pixels, average 127.5 -> 128.
    EXPECT_EQ(convert({"--zenkaku", "--width", "3", halves}).out, engine::toCodePage(u"＊"));

    const QString lines = picture("lines.png", 10, 5, [](int, int y) { return y == 4 ? 255 : 0; });
    // The picture is 10 x 5 with only its last row white. Shift-JIS output joins the two lines
    // with CR LF and has no final break; UTF-8 output uses LF and ends with one.
    EXPECT_EQ(convert({"--width", "5", lines}).out, QByteArray("#####\r\n     "));
    EXPECT_EQ(convert({"--width", "5", "--utf8", lines}).out, QByteArray("#####\n     \n"));
    // Full-width, 2 cells of 5 x 5: one line; level 51 is the second unit.
    EXPECT_EQ(convert({"--zenkaku", "--width=4", "--utf8", lines}).out, u8("国国\n").toUtf8());
    // --trim drops the blank last line, but UTF-8 output keeps its final line break.
    EXPECT_EQ(convert({"--width", "5", "--utf8", "--trim", lines}).out, QByteArray("#####\n"));
    // --sjis given after --utf8 gives the Shift-JIS form.
    EXPECT_EQ(convert({"--width", "5", "--utf8", "--sjis", lines}).out,
              QByteArray("#####\r\n     "));
    // Margin removal: trailing blanks and the blank last line go.
    EXPECT_EQ(convert({"--width", "5", "--trim", lines}).out, QByteArray("#####"));
    const QString out = dir.filePath("out.txt");
    EXPECT_EQ(convert({"--width", "5", "--output", out, lines}).exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("#####\r\n     "));
    // The message names the file and the system's reason, and says that nothing was written.
    EXPECT_EQ(convert({"--width", "5", "--output", dir.filePath("no/such/dir.txt"), lines}).err,
              "zumbrel-convert: " + dir.filePath("no/such/dir.txt") +
                  ": cannot write it: No such file or directory; nothing was written\n");
    // "-o -" is standard output, as for other tools: no file named "-".
    QProcess dash;
    dash.setProcessEnvironment(test::toolEnvironment());
    // Runs in the temporary folder, so that a file named "-" would be found there.
    dash.setWorkingDirectory(dir.path());
    dash.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), {"-w", "5", "-o", "-", lines});
    ASSERT_TRUE(dash.waitForFinished(60000));
    EXPECT_EQ(dash.exitCode(), 0);
    EXPECT_EQ(dash.readAllStandardOutput(), QByteArray("#####\r\n     "));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("-")));
}

// --trim cuts what the text view's trim cuts, in either output form, and --render draws that.
TEST_F(ConvertTool, TrimCutsAsTheTextViewDoesInEveryForm) {
    // A dark ring with a light hole on white: blank margins on every side, blanks inside kept.
    const QString pic = picture("ring.png", 48, 32, [](int x, int y) {
        // A ring with a hole, on white.
        const bool ring = x >= 10 && x < 36 && y >= 8 && y < 26;
        const bool hole = x >= 18 && x < 28 && y >= 13 && y < 19;
        // The ring's levels vary but stay below 200, never the white of the margins.
        return ring && !hole ? (x * 7 + y) % 200 : 255;
    });
    const QString png = dir.filePath("trimmed.png");
    for (const QStringList& options : {QStringList{"-w", "12"}, QStringList{"-w", "12", "-z"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        // The expected text is what the text view's margin removal leaves of the untrimmed
        // Shift-JIS output.
        const QString shown = text::removeMargins(
            engine::fromCodePage(convert(options + QStringList{"--sjis", pic}).out));
        // Confirms the trimmed text still has several lines and starts with ink rather than a
        // half-width or full-width blank.
        ASSERT_TRUE(shown.contains(u'\n') && !shown.startsWith(u' ') &&
                    !shown.startsWith(u'\u3000'));
        QString lf = shown;
        // replace works on lf itself. The UTF-8 form is the trimmed text with LF line breaks and
        // one final break.
        const QByteArray utf8 =
            lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8() + '\n';
        EXPECT_EQ(convert(options + QStringList{"--trim", "--sjis", pic}).out,
                  engine::toCodePage(shown));
        EXPECT_EQ(convert(options + QStringList{"--trim", "--utf8", pic}).out, utf8);
        const Result drawn =
            convert(options + QStringList{"--trim", "--utf8", "--render", png, pic});
        EXPECT_EQ(drawn.out, utf8);
        // The drawing must equal what platform::renderText makes of the trimmed text with default
        // settings.
        const auto expected = platform::renderText(shown, settings::Settings(), QImage());
        ASSERT_TRUE(expected && !expected->isNull());
        EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32),
                  expected->convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(ConvertTool, SettingsFileAndSliderPositions) {
    const QString levels = row("levels.png", {0, 1, 128, 255});
    // Positions go through the slider: low 5000 puts both buttons at the right end, high 100
    // pushes both back to the left: positions 0 and 180, levels 0 and 0, fixed to 0:1.
    settings::Settings s;
    s.Low = 5000;
    s.High = 100;
    s.TextWidth = 4;
    s.TextTable = u8("#-");
    const QString ini = file("Zumbrel.ini", settings::iniBytes(s));
    // With the range fixed to 0:1, only level 0 gets '#'; levels 1, 128 and 255 all get '-'.
    EXPECT_EQ(convert({"--settings", ini, levels}).out, QByteArray("#---"));
    EXPECT_EQ(convert({"--settings", ini, "--reverse", levels}).out, QByteArray("-###"));
    // Options win over the file, whatever their order.
    EXPECT_EQ(
        convert({"--palette", "#@%&X27/1:. ", "--tone", "0:255", "--settings", ini, levels}).out,
        QByteArray("##7 "));
    // The same settings again, now full-width at 8 columns: four full-width cells for the four
    // pixels.
    s.ZenFlg = true;
    s.TextWidth = 8;
    EXPECT_EQ(convert({"--settings", file("zen.ini", settings::iniBytes(s)), levels}).out,
              engine::toCodePage(u"圏　　　"));
}

TEST_F(ConvertTool, ToneRangeOptions) {
    const QString levels = row("levels.png", {99, 100, 150, 200, 201, 254, 255});
    struct Case {
        const char* tone;
        const char* expected;
    };
    // With the range 100:200, levels 99 and 100 give '#', 150 gives '7', and 200 and above give
    // blanks.
    const Case cases[] = {
        {"0:255", "XX/::  "},
        {"100:200", "##7    "},
        {"254:255", "###### "}, // the top of the range
        {"0:1", "       "},     // levels outside 0..255 or LO >= HI are refused
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert({"--width", "7", "--tone", c.tone, levels}).out, QByteArray(c.expected))
            << c.tone;
    // The automatic range: positions from levels 100 and 200 give the run 99 and 199.
    const QString two = row("two.png", {100, 200});
    EXPECT_EQ(convert({"--width", "2", two}).out, QByteArray("X:"));
    // --auto-tone fits the range to the picture's own levels, so the darker pixel becomes '#' and
    // the lighter one blank.
    EXPECT_EQ(convert({"--width", "2", "--auto-tone", two}).out, QByteArray("# "));
    // Only the area's levels count.
    const QString three = row("three.png", {0, 100, 200});
    // Only the area's pixels, levels 100 and 200, set the range and are converted, giving the same
    // text as the two-pixel picture above.
    EXPECT_EQ(convert({"--width", "2", "--auto-tone", "--area", "3,0,1,1", three}).out,
              QByteArray("# "));
}

TEST_F(ConvertTool, AreaAndPaletteSort) {
    const QString ramp = row("ramp.png", {0, 0, 255, 255, 128, 128});
    // The corners are given in reverse order and partly outside the picture, and the text is still
    // a white cell followed by a mid-grey one.
    EXPECT_EQ(convert({"--width", "2", "--area", "6,1,2,-1", ramp}).out, QByteArray(" 7"));
    EXPECT_EQ(convert({"--width", "1", "--area", "-9,-9,2,9", ramp}).out, QByteArray("#"));
    // Sorting by darkness puts the number sign first whatever the order given.
    const QString black = row("black.png", {0});
    // Unsorted, black takes the palette's first character, '.'.
    EXPECT_EQ(convert({"--width", "1", "--palette", ". #", black}).out, QByteArray("."));
    EXPECT_EQ(convert({"--width", "1", "--palette", ". #", "--sort-palette", black}).out,
              QByteArray("#"));
    EXPECT_EQ(
        convert({"--zenkaku", "--width", "2", "--zen-palette", "　国", "--sort-palette", black})
            .out,
        engine::toCodePage(u"国"));
}

TEST_F(ConvertTool, OutputToAPipeKeepsThePipe) {
    const QString fifo = dir.filePath("pipe");
    // The read end is opened without blocking before the tool runs, so the tool's open for writing
    // does not wait for a reader.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const Result r = convert({"--width", "2", "--output", fifo, row("p.png", {0, 255})});
    char buf[16] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    EXPECT_EQ(r.exitCode, 0);
    // A failed read gives -1, which is clamped to an empty result.
    EXPECT_EQ(QByteArray(buf, int(qMax<ssize_t>(n, 0))), QByteArray("# "));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // not replaced by a regular file
}

TEST_F(ConvertTool, RenderDrawsTheTextAsTheViewDoes) {
    const QString pic = picture("half.png", 40, 20, [](int x, int) { return x < 20 ? 0 : 255; });
    const QString bmp = dir.filePath("out.bmp");
    // The upper-case extension must still choose PNG.
    const QString png = dir.filePath("out.PNG");
    ASSERT_EQ(convert({"--width", "8", "--render", bmp, pic}).exitCode, 0);
    ASSERT_EQ(convert({"--width", "8", "--render", png, pic}).exitCode, 0);
    const Result text = convert({"--width", "8", pic});
    const auto expected =
        platform::renderText(engine::fromCodePage(text.out), settings::Settings(), QImage());
    ASSERT_TRUE(expected && !expected->isNull());
    for (const QString& path : {bmp, png}) {
        const QImage got = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), expected->size()) << path.toStdString();
        EXPECT_EQ(got, expected->convertToFormat(QImage::Format_RGB32)) << path.toStdString();
    }

    // Picture-filled characters on white: the ink takes the picture's colours.
    settings::Settings s;
    // The ink takes its colour from the picture; with a solid red picture, every pixel that is not
    // white background must be pure red.
    s.ForeColor = settings::PictureColor;
    s.BackColor = 0x00FFFFFF;
    const QString ini = file("fill.ini", settings::iniBytes(s));
    const QString red = dir.filePath("red.png");
    QImage solid(30, 30, QImage::Format_RGB32);
    solid.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(solid.save(red));
    const QString filled = dir.filePath("filled.png");
    ASSERT_EQ(
        convert({"--settings", ini, "--width", "4", "--palette", "#", "--render", filled, red})
            .exitCode,
        0);
    const QImage f(filled);
    int redPixels = 0, other = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const QRgb c = f.pixel(x, y) & 0xFFFFFF;
            if (c == 0xFF0000)
                ++redPixels;
            else if (c != 0xFFFFFF)
                ++other;
        }
    EXPECT_GT(redPixels, 0);
    EXPECT_EQ(other, 0);

    // An unsupported drawing format is refused as bad usage. A folder that does not exist fails
    // only at the write, with exit code 1.
    EXPECT_EQ(convert({"--render", dir.filePath("out.jpg"), pic}).exitCode, 2);
    EXPECT_EQ(convert({"--render", dir.filePath("no/such/dir.bmp"), pic}).exitCode, 1);
}

TEST_F(ConvertTool, EveryWriteErrorIsAFailureWithAMessage) {
    const QByteArray pic = QFile::encodeName(row("p.png", {0, 255}));
    using test::ToolStdout;
    struct Case {
        // Raw byte arguments, so the same list can be handed to runConvertToolRaw.
        QList<QByteArray> args;
        ToolStdout out;
        const char* message; // the start of the message; "" for none
    };
    const QList<Case> cases = {
        {{"--width", "2", pic}, ToolStdout::Closed, "zumbrel-convert: standard output is closed"},
        {{"--width", "2", pic}, ToolStdout::Full, "zumbrel-convert: cannot write to standard"},
        {{"--help"}, ToolStdout::Full, "zumbrel-convert: cannot write to standard"},
        {{"--version"}, ToolStdout::Full, "zumbrel-convert: cannot write to standard"},
        {{"--version"}, ToolStdout::Closed, "zumbrel-convert: cannot write to standard"},
        {{"--width", "2", "--output", "/dev/full", pic},
         ToolStdout::Captured,
         "zumbrel-convert: /dev/full: cannot write it: No space left on device"},
        // The reader stopped reading: the tool ends quietly, as other tools in a pipe do.
        {{"--width", "2", pic}, ToolStdout::ReaderClosed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " " + std::to_string(int(c.out)));
        const Result r = test::runConvertToolRaw(c.args, c.out);
        // Every case, even the quiet one, ends with exit code 1 and nothing on standard output.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        if (*c.message)
            EXPECT_TRUE(r.err.startsWith(u8(c.message))) << r.err.toStdString();
        else
            EXPECT_EQ(r.err, QString());
    }
}

TEST_F(ConvertTool, EmptyFileNamesAreBadUsage) {
    const QString pic = row("p.png", {0});
    for (const char* option : {"--output", "--settings", "--render"}) {
        // Both spellings of an empty name are covered: a separate empty argument, and the form
        // with '=' and nothing after it.
        for (const QStringList& args :
             {QStringList{option, "", pic}, QStringList{QString(option) + "=", pic}}) {
            const Result r = convert(args);
            EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains(QString(option) + " needs a file name"))
                << r.err.toStdString();
        }
    }
}

TEST_F(ConvertTool, FileNamesAreKeptByteForByte) {
    // Names that are not valid UTF-8, for the picture, the settings file and the output.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // The bytes 0xFF 0xFE cannot appear in UTF-8, so the name reaches the tool only as raw bytes.
    const QByteArray pic = folder + "p\xff\xfe.png";
    ASSERT_TRUE(QFile::copy(row("p.png", {0, 255}), dir.filePath("plain.png")));
    // rename takes byte paths, which a QString path could not express.
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("plain.png")).constData(), pic.constData()),
              0);
    settings::Settings s;
    s.TextWidth = 2;
    const QByteArray ini = folder + "set\xe9.ini";
    {
        QFile f(file("plain.ini", settings::iniBytes(s)));
        // The inner scope closes the QFile before its file is renamed away.
        ASSERT_EQ(::rename(QFile::encodeName(f.fileName()).constData(), ini.constData()), 0);
    }
    const QByteArray out = folder + "out\xff.txt";
    const Result r = test::runConvertToolRaw({"--settings", ini, "--output", out, pic});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int fd = ::open(out.constData(), O_RDONLY);
    // Opening by the exact byte name shows the tool did not rewrite it.
    ASSERT_GE(fd, 0) << "written under another name";
    char buf[8] = {};
    EXPECT_EQ(::read(fd, buf, sizeof buf), 2);
    ::close(fd);
    EXPECT_EQ(QByteArray(buf, 2), QByteArray("# "));
    // Nothing else was written beside it: no other name, no temporary file.
    QList<QByteArray> names;
    DIR* d = ::opendir(folder.constData());
    ASSERT_NE(d, nullptr);
    // Only "." and ".." are skipped; other dot-names, hidden temporary files among them, are still
    // listed.
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")))
            names.append(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    // p.png is the row() picture itself, which was copied rather than renamed.
    EXPECT_EQ(names, (QList<QByteArray>{"out\xff.txt", "p.png", "p\xff\xfe.png", "set\xe9.ini"}));
}

TEST_F(ConvertTool, StandardInputIsThePictureForADash) {
    for (const char* name : {"good/photo_160x120.jpg", "good/px6x4.gif", "good/px6x4.ico"}) {
        QFile f(data(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const Result fromFile = convert({"--width", "80", data(name)});
        const Result fromInput =
            test::runConvertToolRaw({"--width", "80", "-"}, test::ToolStdout::Captured, bytes);
        EXPECT_EQ(fromInput.exitCode, 0) << name << fromInput.err.toStdString();
        EXPECT_EQ(fromInput.out, fromFile.out) << name;
    }
    // A cut picture, a stream that cannot start a picture (refused at its first bytes), nothing.
    QFile cutJpeg(data("bad/truncated.jpg"));
    ASSERT_TRUE(cutJpeg.open(QIODevice::ReadOnly));
    // A megabyte of zeros is refused by its first bytes as an unsupported format; an empty stream
    // is reported as empty.
    const std::pair<QByteArray, const char*> refused[] = {
        {cutJpeg.readAll(), "damaged or cut"},
        {QByteArray(1 << 20, '\0'), "unsupported format"},
        {QByteArray(), "empty"},
    };
    for (const auto& [input, reason] : refused) {
        const Result r = test::runConvertToolRaw({"-"}, test::ToolStdout::Captured, input);
        EXPECT_EQ(r.exitCode, 1);
        // Standard input is named "-" in the message.
        EXPECT_EQ(r.err, u8("zumbrel-convert: -: ") + reason + '\n');
    }
}

TEST_F(ConvertTool, TextLengthIsBoundedBeforeTheRun) {
    // 1 x 32767 at 999 columns would be about 16 GB of text: refused at once.
    const QString tall = dir.filePath("tall.png");
    ASSERT_TRUE(QImage(1, 32767, QImage::Format_RGB32).save(tall));
    const Result r = convert({"--width", "999", tall});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "zumbrel-convert: " + tall +
                         ": the text would pass 1 GiB; a smaller width or an area fits\n");
    EXPECT_TRUE(r.out.isEmpty());
    // 1 x 2000 gives about 1 GB, under the limit: written as it is converted (a tenth of it
    // under the sanitizers, where a gigabyte of text takes minutes).
    const QString shorter = dir.filePath("shorter.png");
    // 2000 rows, or 200 under the sanitizers, stay under the limit that the 32767-row picture
    // passes.
    ASSERT_TRUE(QImage(1, test::sanitized() ? 200 : 2000, QImage::Format_RGB32).save(shorter));
    // Writing to /dev/null keeps the big text off the disk and out of the test's memory.
    const Result ok = convert({"--width", "999", "--output", "/dev/null", shorter});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

TEST_F(ConvertTool, AFailedConversionLeavesTheOutputFileAsItWas) {
    const QString out = file("out.txt", "old text");
    for (const QStringList& args :
         {QStringList{"--output", out, data("bad/truncated.jpg")},
          QStringList{"--output", out, "--area", "50,50,60,60", data("good/px6x4.png")}}) {
        // The first run fails on a damaged picture and the second on an area outside the picture.
        EXPECT_NE(convert(args).exitCode, 0);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old text"));
        // Hidden files are listed too, so a leftover temporary file would also fail this check.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
    }
}

TEST_F(ConvertTool, ThePlainConversionNeverLoadsQtGui) {
    // The dynamic loader names every library it loads; Qt Gui comes only with a format left to
    // Qt's readers or with drawing.
    const auto loadsGui = [](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With LD_DEBUG=libs, the glibc loader writes every library it loads to standard error,
        // which the lambda searches for libQt6Gui.
        env.insert("LD_DEBUG", "libs");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
        return p.readAllStandardError().contains("libQt6Gui");
    };
    for (const char* name : {"good/photo_160x120.jpg", "good/photo_97x61_alpha.png",
                             "good/photo_97x61.bmp", "good/photo_160x120_progressive.jpg"})
        EXPECT_FALSE(loadsGui({"--width", "80", "--auto-tone", "--utf8", data(name)})) << name;
    EXPECT_FALSE(loadsGui({"--version"}));
    // A GIF is read through Qt's readers, so Qt Gui is loaded; sorting the palette and the mix
    // mode load it as well.
    EXPECT_TRUE(loadsGui({data("good/px6x4.gif")}));
    EXPECT_TRUE(loadsGui({"--sort-palette", data("good/px6x4.png")}));
    // Shapes are measured in the view's font.
    EXPECT_TRUE(loadsGui({"--mode", "mix", data("good/px6x4.png")}));
}

TEST_F(ConvertTool, ShortOptionsAreTheLongOnes) {
    const QString pic = data("good/grad64x48.jpg");
    const QString out = dir.filePath("short.txt");
    const QList<std::pair<QStringList, QStringList>> pairs = {
        {{"-w", "12", pic}, {"--width", "12", pic}},
        {{"-w12", pic}, {"--width=12", pic}},
        {{"-z", "-r", "-a", pic}, {"--zenkaku", "--reverse", "--auto-tone", pic}},
        {{"-zra", "-w", "9", pic}, {"--zenkaku", "--reverse", "--auto-tone", "--width", "9", pic}},
        {{"-z", "--no-zenkaku", pic}, {pic}},
        {{"--area", "-30,0,-5,20", "-a", pic}, {"--auto-tone", "--area=-30,0,-5,20", pic}},
        {{"-j", "1", "-w", "20", pic}, {"--width", "20", pic}},
        {{"-m", "trace", "-zw4", pic}, {"--mode=TRACE", "--zenkaku", "--width", "4", pic}},
        {{"-mtone", pic}, {pic}},
        {{"-h"}, {"--help"}},
        {{"-V"}, {"--version"}},
        {{"-i", pic}, {"--reverse", pic}},
        {{"--invert", pic}, {"-r", pic}},
        {{"-w", "8", "-o", "-", pic}, {"-w", "8", pic}},
    };
    for (const auto& [shortForm, longForm] : pairs) {
        // Each pair must agree on exit code, output and messages alike.
        const Result a = convert(shortForm), b = convert(longForm);
        EXPECT_EQ(a.exitCode, b.exitCode) << shortForm.join(' ').toStdString();
        EXPECT_EQ(a.out, b.out) << shortForm.join(' ').toStdString();
        EXPECT_EQ(a.err, b.err);
    }
    EXPECT_EQ(convert({"-o", out, "-w", "12", pic}).exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file written with -o must hold the same bytes as the long form's standard output.
    EXPECT_EQ(f.readAll(), convert({"--width", "12", pic}).out);
}

TEST_F(ConvertTool, SeveralPicturesInOneCall) {
    // Every format on the worker threads, those left to Qt's readers (GIF, ICO) too.
    QStringList pictures;
    for (const char* name : {"good/grad64x48.jpg", "good/px6x4.png", "good/px6x4.gif",
                             "good/photo_97x61.bmp", "good/px6x4.ico", "good/grad64x48.gif"})
        pictures.append(data(name));
    QList<QByteArray> alone, aloneUtf8;
    for (const QString& p : pictures) {
        alone.append(convert({"-w", "16", p}).out);
        aloneUtf8.append(convert({"-w", "16", "--utf8", p}).out);
    }
    for (const char* jobs : {"1", "2", "5"}) {
        SCOPED_TRACE(jobs);
        // The order of the pictures is kept for every job count. Shift-JIS texts are joined with
        // CR LF, while UTF-8 texts, each already ending in LF, are just concatenated.
        const Result sjis = convert(QStringList{"-w", "16", "-j", jobs} + pictures);
        EXPECT_EQ(sjis.exitCode, 0) << sjis.err.toStdString();
        EXPECT_EQ(sjis.out, alone.join("\r\n"));
        const Result utf8 = convert(QStringList{"-w", "16", "--utf8", "-j", jobs} + pictures);
        EXPECT_EQ(utf8.out, aloneUtf8.join());
    }
    // A picture that fails is reported in its place; the others are written; exit status 1.
    const Result some = convert({"-w", "16", pictures[0], dir.filePath("missing.png"),
                                 data("bad/truncated.jpg"), pictures[1]});
    EXPECT_EQ(some.exitCode, 1);
    // Failed pictures leave no text, and their messages come in the order given on the command
    // line.
    EXPECT_EQ(some.out, alone[0] + "\r\n" + alone[1]);
    EXPECT_EQ(some.err, "zumbrel-convert: " + dir.filePath("missing.png") +
                            ": no such file\nzumbrel-convert: " + data("bad/truncated.jpg") +
                            ": damaged or cut\n");
    // The same conversion check refuses every picture, each with its message.
    settings::Settings narrow;
    narrow.TextWidth = 0;
    const QString ini = file("narrow.ini", settings::iniBytes(narrow));
    const Result refused = convert({"--settings", ini, pictures[0], pictures[1]});
    EXPECT_EQ(refused.exitCode, 1);
    // Each picture is refused on its own, so the message appears once per picture.
    EXPECT_EQ(refused.err, u8("zumbrel-convert: the width must be 1 or more\n").repeated(2));
}

TEST_F(ConvertTool, ShapeModesWriteEveryFormAndBatchAsAlone) {
    // A photograph whose trace text holds half-width katakana with an ASCII palette.
    const QStringList pictures = {data("good/photo_160x120.jpg"), data("good/photo_97x61.bmp")};
    for (const char* mode : {"trace", "mix"}) {
        SCOPED_TRACE(mode);
        QList<QByteArray> alone;
        for (const QString& p : pictures) {
            const Result sjis = convert({"-w", "40", "-m", mode, "--sjis", p});
            ASSERT_EQ(sjis.exitCode, 0) << sjis.err.toStdString();
            const Result utf8 = convert({"-w", "40", "-m", mode, "--utf8", p});
            // The UTF-8 form must be the Shift-JIS text decoded, with LF line breaks and one final
            // break, halfwidth katakana included.
            QString expected = engine::fromCodePage(sjis.out) + u'\n';
            EXPECT_EQ(utf8.out,
                      expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8());
            alone.append(sjis.out);
        }
        const Result batch =
            convert(QStringList{"-w", "40", "-m", mode, "--sjis", "-j", "2"} + pictures);
        EXPECT_EQ(batch.out, alone.join("\r\n"));
    }
}

TEST_F(ConvertTool, OutputDirGetsOneFilePerPicture) {
    const QString out = dir.filePath("texts");
    const QStringList pictures = {data("good/grad64x48.jpg"), data("good/px6x4.gif"),
                                  dir.filePath("gone.png")};
    // The missing picture fails, the other two get files named after their stems, and nothing goes
    // to standard output.
    const Result r = convert(QStringList{"-w", "16", "--output-dir", out} + pictures);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, "zumbrel-convert: " + pictures[2] + ": no such file\n");
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"grad64x48.txt", "px6x4.txt"}));
    for (const QString& name : {QString("grad64x48"), QString("px6x4")}) {
        QFile f(out + "/" + name + ".txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Indexing with a bool picks pictures[1] for px6x4 and pictures[0] for grad64x48.
        EXPECT_EQ(f.readAll(), convert({"-w", "16", pictures[name == "px6x4"]}).out)
            << name.toStdString();
    }
    // --render draws each picture's text beside it, in the form asked for; the workers draw
    // (and sort the palette) as a run of one picture does.
    const QStringList options = {"-w", "16", "--sort-palette", "--utf8"};
    // With --output-dir, --render png names each drawing after its picture with a .png extension.
    const Result drawn = convert(options + QStringList{"-j", "2", "--output-dir", out, "--render",
                                                       "png", pictures[0], pictures[1]});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    EXPECT_EQ(QDir(out).entryList({"*.png"}), (QStringList{"grad64x48.png", "px6x4.png"}));
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const QString& name : {QString("grad64x48"), QString("px6x4")}) {
        const QString alone = dir.filePath("alone.png");
        const Result one =
            convert(options + QStringList{"--render", alone, pictures[name == "px6x4"]});
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        // A lone run with --render still prints the text, here as UTF-8 with a final break. The
        // folder's files must equal that text and that drawing byte for byte.
        EXPECT_TRUE(one.out.endsWith('\n'));
        EXPECT_EQ(bytes(out + "/" + name + ".txt"), one.out) << name.toStdString();
        EXPECT_EQ(bytes(out + "/" + name + ".png"), bytes(alone)) << name.toStdString();
    }
}

TEST_F(ConvertTool, AnOutputFolderThatCannotBeMadeOrIsAnotherUsersIsReported) {
    const QString pic = row("p.png", {0});
    file("plain", "x");
    struct Case {
        QString folder;
        QString reason;
    };
    std::vector<Case> cases = {
        {dir.filePath("plain/out"), "Not a directory"},
        {dir.filePath("plain"), "not a folder"},
        {dir.filePath("missing/out"), "No such file or directory"},
    };
    if (test::canChangeUser()) {
        // Made in its place by another user, or a link of theirs to a folder of this user's.
        const QString theirs = dir.filePath("theirs");
        ASSERT_TRUE(QDir().mkdir(theirs));
        // The folder is given to the nobody user, so the tool finds another user's folder where
        // its own output should go.
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), test::kNobody, test::kNobody), 0);
        const QString linkName = dir.filePath("linked");
        const QByteArray link = QFile::encodeName(linkName);
        ASSERT_TRUE(QDir().mkdir(dir.filePath("mine")));
        ASSERT_EQ(::symlink("mine", link.constData()), 0);
        // lchown changes the owner of the link itself, not of the folder it points to.
        ASSERT_EQ(::lchown(link.constData(), test::kNobody, test::kNobody), 0);
        cases.push_back({theirs, "it belongs to another user"});
        cases.push_back({linkName, "a link of another user"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const Result r = convert({"--output-dir", c.folder, pic});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err,
                  "zumbrel-convert: cannot use the folder " + c.folder + ": " + c.reason + '\n');
        // A refused folder receives no text.
        EXPECT_FALSE(QFile::exists(c.folder + "/p.txt"));
    }
    // A folder of this user's is used as it is.
    const Result again = convert({"--output-dir", dir.path(), pic});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("p.txt")));
}

TEST_F(ConvertTool, RunningOutOfMemoryIsTheMemoryMessage) {
    if (test::sanitized()) GTEST_SKIP() << "the sanitizers reserve the address space";
    // 2,000 pixel rows give a million lines of 999 characters: a whole text of 1 GB, wanted
    // whole by --trim, in an address space of 768 MiB.
    const QString tall = picture("tall.png", 1, 2000, [](int, int y) { return y % 256; });
    QProcess p;
    p.setProcessEnvironment(test::toolEnvironment());
    // prlimit caps the address space at 805306368 bytes, 768 MiB. The tool must fail with the
    // memory message and a normal exit rather than be killed.
    p.start(QStringLiteral("prlimit"),
            {"--as=805306368", "--", ZUMBREL_BIN_DIR "/zumbrel-convert", "--trim", "-w", "999",
             "-o", dir.filePath("art.txt"), tall});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              "zumbrel-convert: " + tall + ": out of memory\n");
    // No part of the output file is left behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("art.txt")));
}

// A deflated RGBA TIFF of side x side whose strips of 100 rows all share one block of data.
QByteArray sharedStripTiff(int side) {
    // A single strip of 100 rows, side pixels wide with 4 bytes each, is compressed once. Every
    // strip points at that same block, so the file stays small while the decoded picture needs
    // side x side x 4 bytes.
    const QByteArray raw(qsizetype(side) * 100 * 4, '\x40');
    const QByteArray zlib = qCompress(raw, 9).mid(4); // without Qt's length in front
    // side must be a multiple of 100: 200 gives 2 strips and 14000 gives 140.
    const int strips = side / 100;
    const auto le = [](quint32 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char(v >> (8 * i)));
        return out;
    };
    const int entries = 10;
    // The header takes 8 bytes, the entry count 2, ten entries of 12 bytes each, and the
    // next-directory offset 4, so the four 16-bit sample sizes start at byte 134.
    const quint32 bitsAt = 8 + 2 + entries * 12 + 4;
    const quint32 offsetsAt = bitsAt + 8, countsAt = offsetsAt + 4 * strips;
    const quint32 dataAt = countsAt + 4 * strips;
    // The little-endian header is followed by the offset 8 of the first directory, which comes
    // right after it.
    QByteArray tiff = QByteArray("II*\0", 4) + le(8, 4) + le(entries, 2);
    const auto entry = [&](int tag, int type, quint32 count, quint32 value) {
        tiff += le(quint32(tag), 2) + le(quint32(type), 2) + le(count, 4) + le(value, 4);
    };
    entry(256, 4, 1, quint32(side));
    entry(257, 4, 1, quint32(side));
    entry(258, 3, 4, bitsAt);
    entry(259, 3, 1, 8);
    entry(262, 3, 1, 2);
    entry(273, 4, quint32(strips), offsetsAt);
    entry(277, 3, 1, 4);
    entry(278, 4, 1, 100);
    entry(279, 4, quint32(strips), countsAt);
    entry(338, 3, 1, 2);
    // Next-directory offset 0 ends the list, then the four sample sizes of 8 bits each stored at
    // bitsAt.
    tiff += le(0, 4) + le(8, 2).repeated(4);
    // The offsets all point at the one data block, and every count is that block's size.
    tiff += le(dataAt, 4).repeated(strips) + le(quint32(zlib.size()), 4).repeated(strips);
    return tiff + zlib;
}

// Qt's reader failing for want of memory is the memory message, not the format's.
TEST_F(ConvertTool, APictureQtCannotHoldNowIsOutOfMemory) {
    if (test::sanitized()) GTEST_SKIP() << "the sanitizers reserve the address space";
    const QString small = file("small.tif", sharedStripTiff(200));
    const QString big = file("big.tif", sharedStripTiff(14000)); // 784 MB
    const auto limited = [](const QString& picture) {
        QProcess p;
        p.setProcessEnvironment(test::toolEnvironment());
        // 629145600 bytes is 600 MiB. The small TIFF succeeds under the same limit, so the failure
        // of the big one comes from its size alone.
        p.start(QStringLiteral("prlimit"),
                {"--as=629145600", "--", ZUMBREL_BIN_DIR "/zumbrel-convert", "-w", "4", "--utf8",
                 picture});
        EXPECT_TRUE(p.waitForFinished(120000));
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const auto control = limited(small);
    EXPECT_EQ(control, std::pair(0, QString())) << control.second.toStdString();
    EXPECT_EQ(limited(big), std::pair(1, "zumbrel-convert: " + big + ": out of memory\n"));
}

TEST_F(ConvertTool, ASignalRemovesTheTemporaryFileAndEndsTheToolByIt) {
    // 100,000 lines of 999 characters: the file is begun past the first 64 MiB.
    const QString tall = picture("tall.png", 1, 200, [](int, int y) { return y % 256; });
    const QByteArray program = ZUMBREL_BIN_DIR "/zumbrel-convert";
    const QByteArray output = QFile::encodeName(dir.filePath("art.txt"));
    const QByteArray picturePath = QFile::encodeName(tall);
    // Every signal that ends a process by default, those that leave a core too.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                          SIGVTALRM, SIGPROF, SIGPWR, SIGRTMIN + 3}) {
        SCOPED_TRACE(sig);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // No core files, so SIGQUIT and SIGXCPU leave nothing in the folder.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::execl(program.constData(), program.constData(), "-w", "999", "-o", output.constData(),
                    picturePath.constData(), nullptr);
            ::_exit(127);
        }
        // Signalled as soon as its temporary file is there.
        int status = 0;
        bool signalled = false;
        // Polls every millisecond and sends the signal once, as soon as a hidden temporary file
        // named after art.txt appears.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (!signalled && !QDir(dir.path())
                                   .entryList({".art.txt.*.tmp"}, QDir::Files | QDir::Hidden)
                                   .isEmpty())
                signalled = ::kill(pid, sig) == 0;
            ::usleep(1000);
        }
        ASSERT_TRUE(signalled) << "the run ended before its file was begun";
        EXPECT_TRUE(WIFSIGNALED(status));
        // The tool must die of the very signal it got, after removing its temporary file, rather
        // than exit with a status.
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("art.txt")));
    }
}

// Past the file size limit (ulimit -f) the tool is not ended by SIGXFSZ: it says the file is too
// large, leaves nothing of it and exits 1, for the text as for the drawing.
TEST_F(ConvertTool, AFileSizeLimitIsReportedAsTheFileBeingTooLarge) {
    const QString pic = picture("p.png", 40, 40, [](int x, int y) { return (x * y) % 256; });
    const QString out = dir.filePath("out.txt"), bmp = dir.filePath("out.bmp");
    const QList<QStringList> cases = {{"-o", out, pic}, {"--render", bmp, pic}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(test::toolEnvironment());
        // The file size limit is 4096 bytes, which a 40 x 40 picture at 300 columns passes both as
        // text and as a BMP.
        p.start("prlimit",
                QStringList{"--fsize=4096", "--", ZUMBREL_BIN_DIR "/zumbrel-convert", "-w", "300"} +
                    args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // args[1] is the path of the output that hit the limit.
        EXPECT_TRUE(err.startsWith("zumbrel-convert: " + args[1] +
                                   ": cannot write it: the file is too large"))
            << err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList({"out.*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A drawing no surface can hold (or that does not fit the memory a picture may use) is refused by
// name, and the text is written all the same.
TEST_F(ConvertTool, ADrawingTooLargeIsRefusedAndTheTextStillWritten) {
    const QString pic = picture("p.png", 100, 100, [](int x, int y) { return (x + y) % 256; });
    settings::Settings s;
    // A 72-point font at 999 columns makes a drawing too large to draw, while the text stays
    // small.
    s.FontSize = 72;
    const QString ini = file("big.ini", settings::iniBytes(s));
    const QString out = dir.filePath("out.txt"), bmp = dir.filePath("out.bmp");
    const Result r = convert({"--settings", ini, "-w", "999", "-o", out, "--render", bmp, pic});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("zumbrel-convert: " + pic + ": too large to draw ("))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(bmp + " is not written, the text is"));
    EXPECT_FALSE(QFile::exists(bmp));
    QFile text(out);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The text file must hold the same bytes a run without --render prints.
    EXPECT_EQ(text.readAll(), convert({"--settings", ini, "-w", "999", pic}).out);
}

TEST_F(ConvertTool, StandardOutputFollowsTheLocaleAndFilesStayShiftJIS) {
    // Standard output, terminal or pipe: UTF-8 with a final line break in a UTF-8 locale,
    // Shift-JIS in another; files as the text view saves them. --utf8 and --sjis force either.
    const auto onTerminal = [](const QStringList& args, const char* locale) {
        return onTerminalOf(args, locale);
    };
    const auto throughPipe = [](const QStringList& args, const char* locale) {
        QProcess p;
        p.setProcessEnvironment(test::toolEnvironment(locale));
        p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.readAllStandardOutput();
    };
    const QString out = dir.filePath("out.txt");
    const QString texts = dir.filePath("texts");
    const auto inFile = [&](const QStringList& args, const char* locale) {
        throughPipe(args + QStringList{"-o", out}, locale);
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const auto inFolder = [&](const QStringList& args, const char* locale) {
        throughPipe(args + QStringList{"--output-dir", texts}, locale);
        QFile f(texts + "/grad64x48.txt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };

    const QString pic = data("good/grad64x48.jpg");
    const QStringList args = {"-z", "-w", "8", pic};
    // The two expected forms come from runs that force each encoding, so the table below only
    // checks which form is chosen.
    const QByteArray sjis = convert(args + QStringList{"--sjis"}).out;
    const QByteArray utf8 = convert(args + QStringList{"--utf8"}).out;
    ASSERT_TRUE(utf8.endsWith('\n'));
    ASSERT_NE(sjis, utf8);
    using Where = std::function<QByteArray(const QStringList&, const char*)>;
    const struct {
        const char* what;
        Where where;
        const char* locale;
        QStringList extra;
        // A reference, which binds to the local byte arrays above and outlives the table.
        const QByteArray& expected;
    } cases[] = {
        {"terminal", onTerminal, "C.UTF-8", {}, utf8},
        {"terminal", onTerminal, "C", {}, sjis},
        {"terminal", onTerminal, "C.UTF-8", {"--sjis"}, sjis},
        {"pipe", throughPipe, "C.UTF-8", {}, utf8},
        {"pipe", throughPipe, "C", {}, sjis},
        {"pipe", throughPipe, "C", {"--utf8"}, utf8},
        {"pipe", throughPipe, "C.UTF-8", {"--sjis"}, sjis},
        {"file", inFile, "C.UTF-8", {}, sjis},
        {"file", inFile, "C.UTF-8", {"--utf8"}, utf8},
        {"folder", inFolder, "C.UTF-8", {}, sjis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.locale + " " + c.extra.join(' ').toStdString());
        EXPECT_EQ(c.where(args + c.extra, c.locale), c.expected);
    }
}

// Option values are read in the locale's character set: a palette typed in a Shift-JIS locale
// keeps its characters.
TEST_F(ConvertTool, OptionValuesAreReadInTheLocalesCharacterSet) {
    const QString locales = dir.filePath("locales");
    ASSERT_TRUE(QDir().mkpath(locales));
    QProcess localedef;
    // localedef builds a Shift-JIS Japanese locale into the temporary folder; the test is skipped
    // when the system cannot build it.
    localedef.start("localedef", {"-c", "-i", "ja_JP", "-f", "SHIFT_JIS", locales + "/ja_JP.SJIS"});
    localedef.waitForFinished(60000);
    if (!QFileInfo::exists(locales + "/ja_JP.SJIS")) GTEST_SKIP() << "no Shift-JIS locale";
    const QString pic = row("p.png", {0, 128, 255});
    const QString out = dir.filePath("out.txt");
    // The palette's Shift-JIS bytes go into argv as they are, through fork and execve, so no
    // conversion by the test's own locale alters them.
    const QByteArray palette = engine::toCodePage(u8("＃＊・　")); // Shift-JIS bytes
    QByteArray program = ZUMBREL_BIN_DIR "/zumbrel-convert";
    QList<QByteArray> args = {program,
                              "-z",
                              "-w",
                              "6",
                              "--zen-palette",
                              palette,
                              "-o",
                              QFile::encodeName(out),
                              QFile::encodeName(pic)};
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // This process's environment (the sanitizers' options too) in that locale.
    QList<QByteArray> vars = {"LOCPATH=" + QFile::encodeName(locales), "LC_ALL=ja_JP.SJIS"};
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("LC_ALL=") && !QByteArray(*e).startsWith("LOCPATH="))
            vars.append(*e);
    std::vector<char*> env;
    for (QByteArray& v : vars)
        env.push_back(v.data());
    env.push_back(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = engine::fromCodePage(f.readAll());
    // A character lost in decoding would show as '?', and the first palette character must
    // survive.
    EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("＃"))) << text.toStdString();
}

TEST_F(ConvertTool, WebPAndTIFFReadAsThePNGOfTheSamePixels) {
    QImage photo(QString::fromUtf8(ZUMBREL_TEST_DATA "/good/photo_160x120.jpg"));
    ASSERT_FALSE(photo.isNull());
    photo = photo.convertToFormat(QImage::Format_RGB32);
    const QString png = dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(png, "PNG"));
    const QByteArray expected = convert({"-w", "60", png}).out;
    const QImage window = *platform::loadPicture(png);
    struct Form {
        const char* name;
        const char* format;
        // The TIFF cases use -1 for the writer's default and 1 for compression instead.
        int quality; // 100: lossless WebP
    };
    for (const Form& f : {Form{"photo.webp", "WEBP", 100}, Form{"photo.tif", "TIFF", -1},
                          Form{"photo_lzw.tif", "TIFF", 1}}) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(f.name);
        QImageWriter writer(path, f.format);
        if (QByteArray(f.format) == "TIFF" && f.quality == 1)
            writer.setCompression(1); // LZW
        else
            writer.setQuality(f.quality);
        ASSERT_TRUE(writer.write(photo)) << writer.errorString().toStdString();
        // The window's picture and the tool's text are those of the PNG.
        const platform::PictureLoad load = platform::loadPicture(path);
        ASSERT_TRUE(load);
        // The window's loader must give the very same picture as from the PNG.
        EXPECT_EQ(*load, window);
        const Result r = convert({"-w", "60", path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, expected);
        // Cut at the end or in the middle: refused in both programs, nothing written.
        QFile whole(path);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // Cut 10 bytes from the end and cut in half, each is refused as damaged by both the loader
        // and the tool.
        for (const qsizetype keep : {bytes.size() - 10, bytes.size() / 2}) {
            const QString cut = file("cut.pic", bytes.left(keep));
            EXPECT_FALSE(platform::loadPicture(cut)) << keep;
            const Result refused = convert({cut});
            EXPECT_EQ(refused.exitCode, 1) << keep;
            EXPECT_EQ(refused.err, "zumbrel-convert: " + cut + ": damaged or cut\n");
            EXPECT_TRUE(refused.out.isEmpty());
        }
    }
}

TEST_F(ConvertTool, TIFFWithItsPixelsLastIsRefusedWhenCut) {
    // A TIFF whose directory comes first and its one strip of 4 x 2 RGB pixels last, as
    // scanners write them.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto put = [&tiff](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff.append(char(v >> (8 * i)));
    };
    // The directory of nine entries ends at byte 122; three 16-bit sample sizes follow, so the
    // pixels start at byte 128.
    const quint32 bitsAt = 8 + 2 + 9 * 12 + 4, pixelsAt = bitsAt + 6;
    put(9, 2);
    const quint32 entries[][4] = {{256, 3, 1, 4}, {257, 3, 1, 2}, {258, 3, 3, bitsAt},
                                  {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, pixelsAt},
                                  {277, 3, 1, 3}, {278, 3, 1, 2}, {279, 4, 1, 24}};
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
        put(e[3], 4);
    }
    put(0, 4);
    put(8, 2), put(8, 2), put(8, 2);
    // The first four pixels (the top row) are black and the last four white, 24 bytes in all,
    // matching the PNG whose row y has level y x 255.
    for (int i = 0; i < 8; ++i)
        put(i < 4 ? 0 : 0xFFFFFF, 3);
    const Result whole = convert({"-w", "4", file("front.tif", tiff)});
    EXPECT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    EXPECT_EQ(
        whole.out,
        convert({"-w", "4", picture("front.png", 4, 2, [](int, int y) { return y * 255; })}).out);
    // Removing 1 or 12 bytes takes them from the pixel data at the end of the file.
    for (const qsizetype cut : {1, 12}) {
        const Result r = convert({file("cut.tif", tiff.chopped(cut))});
        EXPECT_EQ(r.exitCode, 1) << cut;
        EXPECT_EQ(r.err, "zumbrel-convert: " + dir.filePath("cut.tif") + ": damaged or cut\n");
    }
}

TEST_F(ConvertTool, MessagesFollowTheLocalesLanguage) {
    const QString missing = dir.filePath("missing.png");
    const QString english = "zumbrel-convert: -w/--width takes a number of columns from 1 to 999\n"
                            "Try 'zumbrel-convert --help'.\n";
    const QString japanese =
        u8("zumbrel-convert: -w/--width には 1 から 999 までの桁数を指定します\n"
           "使い方は 'zumbrel-convert --help' で表示されます。\n");
    // LC_ALL, then LC_MESSAGES, then LANG names the language, as the C library reads them.
    const struct {
        const char *all, *messages, *lang;
        bool inJapanese;
    } cases[] = {
        {"C", nullptr, "ja_JP.UTF-8", false},           {"POSIX", nullptr, nullptr, false},
        {"en_US.UTF-8", "ja_JP.UTF-8", nullptr, false}, {nullptr, nullptr, nullptr, false},
        {"ja_JP.UTF-8", nullptr, nullptr, true},        {nullptr, "ja_JP.eucJP", "C", true},
        {nullptr, nullptr, "ja_JP.UTF-8", true},        {nullptr, "C", "ja_JP.UTF-8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All four variables are cleared first, so only the case's values take effect, LANGUAGE
        // included.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(name);
        if (c.all) env.insert("LC_ALL", c.all);
        if (c.messages) env.insert("LC_MESSAGES", c.messages);
        if (c.lang) env.insert("LANG", c.lang);
        const auto run = [&](const QStringList& args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
            EXPECT_TRUE(p.waitForFinished(60000));
            return QString::fromUtf8(p.readAllStandardError());
        };
        EXPECT_EQ(run({"-w", "0", missing}), c.inJapanese ? japanese : english);
        // The file-not-found message is translated too, not only the usage errors.
        EXPECT_EQ(run({missing}), "zumbrel-convert: " + missing +
                                      (c.inJapanese ? u8(": ファイルがありません\n")
                                                    : QString(": no such file\n")));
    }
}

TEST_F(ConvertTool, HeightAndSizeGiveTheWidestTextWithinTheirBounds) {
    const QString photo = data("good/photo_160x120.jpg");
    const auto lines = [](const QByteArray& utf8) { return utf8.count('\n'); };
    const struct {
        QStringList bounds;
        int maxColumns, maxLines;
        QStringList same; // the options the bounds come to
    } cases[] = {
        // 160 x 120 pixels in cells twice as high as wide: w columns give ceil(0.375 w) lines.
        {{"--height", "5"}, 999, 5, {"-w", "13"}},
        {{"--size", "20x5"}, 20, 5, {"-w", "13"}},
        {{"--size", "10x100"}, 10, 100, {"-w", "10"}},
        {{"--height", "100", "-w", "30"}, 30, 100, {"-w", "30"}},
        // Full-width cells are square and two columns wide.
        {{"-z", "--height", "6"}, 999, 6, {"-z", "-w", "16"}},
        // The area's proportions: 40 x 120 pixels.
        {{"--height", "10", "--area", "0,0,39,119"}, 999, 10, {"-w", "6", "--area", "0,0,39,119"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bounds.join(' ').toStdString());
        const Result r = convert(c.bounds + QStringList{"--utf8", photo});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The bounds must give exactly the same text as the plain width in same.
        EXPECT_EQ(r.out, convert(c.same + QStringList{"--utf8", photo}).out);
        EXPECT_LE(lines(r.out), c.maxLines);
        EXPECT_LE(textColumns(r.out), c.maxColumns);
        // One step wider passes a bound.
        QStringList widerArgs = c.same + QStringList{"--utf8", photo};
        // One column wider than the text actually produced, or two for full-width, must break the
        // line bound or the column bound. For example --height 5 gives 13 columns, ceil(0.375 x
        // 13) = 5 lines, while 14 columns give ceil(5.25) = 6.
        widerArgs[widerArgs.indexOf("-w") + 1] =
            QString::number(textColumns(r.out) + (c.same.contains("-z") ? 2 : 1));
        const QByteArray wider = convert(widerArgs).out;
        EXPECT_TRUE(lines(wider) > c.maxLines || textColumns(wider) > c.maxColumns);
    }
}

TEST_F(ConvertTool, OnATerminalTheTextFitsItsWidth) {
    // Wide and low, so that each text is a line or two: nothing reads the terminal meanwhile.
    const QString photo = picture("wide.png", 2000, 8, [](int x, int) { return x % 256; });
    const auto firstLine = textColumns;
    // A 40-column terminal gets 40 columns; full-width on 41 gets 40, an even count; a 3000-column
    // terminal is capped at 999.
    EXPECT_EQ(firstLine(onTerminalOf({photo}, "C.UTF-8", 40)), 40);
    EXPECT_EQ(firstLine(onTerminalOf({"-z", photo}, "C.UTF-8", 41)), 40);
    EXPECT_EQ(firstLine(onTerminalOf({photo}, "C.UTF-8", 3000)), 999);
    // -w and --settings give the width; a terminal that tells no width keeps the settings'.
    EXPECT_EQ(firstLine(onTerminalOf({"-w", "12", photo}, "C.UTF-8", 40)), 12);
    const QString ini = file("s.ini", settings::iniBytes(settings::Settings()));
    EXPECT_EQ(firstLine(onTerminalOf({"--settings", ini, photo}, "C.UTF-8", 40)), 70);
    // A terminal reporting width 0 falls back to the default settings' 70 columns.
    EXPECT_EQ(firstLine(onTerminalOf({photo}, "C.UTF-8", 0)), 70);
    // --height stays within the terminal's width.
    EXPECT_EQ(firstLine(onTerminalOf({"--height", "1000", photo}, "C.UTF-8", 40)), 40);
    // Pipes and files keep the settings' width.
    EXPECT_EQ(firstLine(convert({"--utf8", photo}).out), 70);
}

TEST_F(ConvertTool, OnATerminalColourFollowsItsWishes) {
    const QString photo = picture("wide.png", 200, 8, [](int x, int) { return x; });
    const auto shown = [&](const QStringList& env) {
        return onTerminalOf({"-w", "20", photo}, "C.UTF-8", 40, env);
    };
    // TERM=xterm alone gives 256-colour escapes, and COLORTERM=truecolor gives 24-bit ones.
    EXPECT_TRUE(shown({"TERM=xterm"}).contains("\x1b[38;5;"));
    EXPECT_TRUE(shown({"TERM=xterm", "COLORTERM=truecolor"}).contains("\x1b[38;2;"));
    for (const QStringList& off :
         {QStringList{"TERM=xterm", "NO_COLOR=1"}, QStringList{"TERM=dumb"}, QStringList{"TERM="}})
        EXPECT_FALSE(shown(off).contains('\x1b')) << off.join(u' ').toStdString();
    EXPECT_FALSE(
        onTerminalOf({"-w", "20", "--color", "never", photo}, "C.UTF-8", 40, {"TERM=xterm"})
            .contains('\x1b'));
}
