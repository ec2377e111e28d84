/*
 * Tests for the settings file. iniBytes turns a Settings value into code-page bytes with CR LF
 * line ends. iniApply reads such bytes into an existing Settings. readSettingsFile first resets
 * its target to the defaults, then applies the file and reports Read, Missing or Unusable.
 * writeSettingsFile replaces the file, and when it fails it leaves the old file as it was. The
 * crlf and parse helpers let each case be written as readable \n text and parsed starting from the
 * defaults.
 */
#include "engine/code_page.h"
#include "settings/settings.h"
#include "support/fault_injection.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zumbrel::settings;
using zumbrel::engine::fromCodePage;
using zumbrel::engine::toCodePage;
using zumbrel::test::FaultScope;
using zumbrel::test::FaultStep;

namespace {

// Every \n becomes \r\n, so a literal that already held \r\n would end up with a doubled CR; the
// literals here use bare \n only.
QByteArray crlf(const char* text) {
    // Test files are written with \n for readability; the format needs CR LF.
    return QByteArray(text).replace("\n", "\r\n");
}

// Starting from a default Settings means any field the bytes leave unset, or set badly, still
// compares equal to the same field of Settings().
Settings parse(const QByteArray& bytes) {
    Settings s;
    iniApply(bytes, s);
    return s;
}

// An unopenable file yields the marker text rather than an empty array, so comparing it against
// earlier file contents fails visibly instead of matching an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// 29 CR LF pairs: [Settings] plus 14 keys is 15, then a blank line (16), [MainWindow] plus 5 keys
// (22), a blank line (23), and [TextWindow] plus 5 keys (29); the last section has no trailing
// blank line.
TEST(Settings, DefaultsAreWrittenAsTheExactTwentyNineLines) {
    // The expected text is converted to the file's code page, so the comparison checks the
    // full-width bytes too, and the trailing blank after TextTable's value must survive.
    const QByteArray expected = toCodePage(
        QString::fromUtf8("[Settings]\r\nTextWidth=70\r\nRvFlg=False\r\nZenFlg=False\r\n"
                          "TextTable=#@%&X27/1:. \r\nZenTable=圏国◎○＊＋：．　\r\nLow=-1\r\n"
                          "High=-1\r\nRed=True\r\nGreen=True\r\nBlue=True\r\n"
                          "FontName=ＭＳ ゴシック\r\nFontSize=9\r\nForeColor=-2147483630\r\n"
                          "BackColor=-2147483643\r\n\r\n[MainWindow]\r\nTop=0\r\nLeft=0\r\n"
                          "Width=0\r\nHeight=0\r\nState=0\r\n\r\n[TextWindow]\r\nTop=0\r\n"
                          "Left=0\r\nWidth=0\r\nHeight=0\r\nState=0\r\n"));
    EXPECT_EQ(iniBytes(Settings()), expected);
    // The separate line count fails clearly if a blank separator line or a final CR LF goes
    // missing.
    EXPECT_EQ(iniBytes(Settings()).count("\r\n"), 29);
}

// The values sit off the defaults and at awkward edges: leading and trailing blanks in strings, a
// negative window Top, and PictureColor as a colour, so the field-by-field equality covers every
// key.
TEST(Settings, WrittenFileReadsBackEveryField) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Zumbrel.ini");
    Settings s;
    s.TextWidth = 999;
    s.RvFlg = true;
    s.ZenFlg = true;
    s.TextTable = QStringLiteral("  #@ x  ");
    s.ZenTable = QString::fromUtf8("　国ab　");
    s.Low = 15;
    s.High = 2040;
    s.Red = false;
    s.Blue = false;
    s.FontName = QStringLiteral(" IPAGothic ");
    s.FontSize = 12;
    s.ForeColor = 0x00FF8040;
    s.BackColor = PictureColor;
    s.MainWindow = {-120, 300, 9000, 7000, 2};
    s.TextWindow = {1, 2, 3, 4, 1};
    ASSERT_TRUE(writeSettingsFile(path, s));
    Settings back;
    // A non-default value placed before reading shows that the file's TextWindow.Top replaces
    // whatever the target held.
    back.TextWindow.Top = 77; // overwritten by the file
    readSettingsFile(path, back);
    EXPECT_EQ(back, s);
}

// Each case is parsed from defaults by parse, with check looking only at the fields that case
// concerns.
TEST(Settings, ReadingRules) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const Settings&)> check;
    };
    const Settings d;
    const Case cases[] = {
        {"lower-case key accepted", "[Settings]\ntextwidth=12\n",
         [](const Settings& s) { EXPECT_EQ(s.TextWidth, 12); }},
        {"blank before key ignored", "[Settings]\n TextWidth=12\n",
         [&](const Settings& s) { EXPECT_EQ(s.TextWidth, d.TextWidth); }},
        {"blank before = ignored", "[Settings]\nTextWidth =12\n",
         [&](const Settings& s) { EXPECT_EQ(s.TextWidth, d.TextWidth); }},
        {"section case differs", "[settings]\nTextWidth=12\n[Settings]\nLow=5\n",
         [&](const Settings& s) {
             // [settings] does not match the exact section name, so TextWidth=12 under it is
             // ignored, while the later [Settings] section still sets Low.
             EXPECT_EQ(s.TextWidth, d.TextWidth);
             EXPECT_EQ(s.Low, 5);
         }},
        {"keys of another section ignored",
         "[Settings]\nTop=5\n[MainWindow]\nTextWidth=12\nWidth=800\n",
         [&](const Settings& s) {
             EXPECT_EQ(s.TextWidth, d.TextWidth);
             // Top=5 stands under [Settings], where Top is not a key, so MainWindow.Top stays 0;
             // only the Width under [MainWindow] is taken.
             EXPECT_EQ(s.MainWindow.Top, 0);
             EXPECT_EQ(s.MainWindow.Width, 800);
         }},
        {"last line without CR LF ignored", "[Settings]\nLow=5\nHigh=9",
         [](const Settings& s) {
             EXPECT_EQ(s.Low, 5);
             // High=9 has no CR LF after it, so that line is dropped and High keeps its default of
             // -1.
             EXPECT_EQ(s.High, -1);
         }},
        {"flag as number, any case", "[Settings]\nRvFlg=1\nRed=false\nGreen=0\nZenFlg=tRUE\n",
         [](const Settings& s) {
             EXPECT_TRUE(s.RvFlg);
             EXPECT_FALSE(s.Red);
             EXPECT_FALSE(s.Green);
             EXPECT_TRUE(s.ZenFlg);
         }},
        {"last key wins", "[Settings]\nLow=5\nLow=7\n",
         [](const Settings& s) { EXPECT_EQ(s.Low, 7); }},
        {"bad values keep the field and reading goes on",
         "[Settings]\nTextWidth=abc\nLow=40000\nFontSize=\nRed=maybe\nHigh=30\n",
         [&](const Settings& s) {
             // Each bad value leaves its field untouched, and the lines after it are still read:
             // abc and an empty value are not numbers, 40000 is not taken for Low, and maybe is
             // not a flag, yet High=30 applies.
             EXPECT_EQ(s.TextWidth, d.TextWidth);
             EXPECT_EQ(s.Low, d.Low);
             EXPECT_EQ(s.FontSize, d.FontSize);
             EXPECT_TRUE(s.Red);
             EXPECT_EQ(s.High, 30);
         }},
        {"strings keep blanks and = signs", "[Settings]\nTextTable= a=b \nFontName=\n",
         [](const Settings& s) {
             // Everything after the first = is the value, blanks included, and an empty value
             // gives an empty FontName, unlike the numeric keys, which ignore an empty value.
             EXPECT_EQ(s.TextTable, QStringLiteral(" a=b "));
             EXPECT_EQ(s.FontName, QString());
         }},
        {"colours are signed 32-bit", "[Settings]\nForeColor=-2147483633\nBackColor=255\n",
         [](const Settings& s) {
             // The value is read as a signed 32-bit number, and -2147483633 equals PictureColor.
             EXPECT_EQ(s.ForeColor, PictureColor);
             EXPECT_EQ(s.BackColor, 255);
         }},
    };
    // SCOPED_TRACE labels any failure with the case name, because all the cases share one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(parse(crlf(c.file)));
    }
}

// No line ends with CR LF, so nothing is applied and the result is exactly the defaults.
TEST(Settings, LfOnlyFileYieldsNothing) {
    EXPECT_EQ(parse("[Settings]\nTextWidth=12\nLow=5\n"), Settings());
}

// The target's earlier TextWidth of 5 and Width of 900 both give way to the defaults, because
// reading resets first and the file names neither key.
TEST(Settings, ReadResetsToDefaultsAndPlacementWidths) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Zumbrel.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(crlf("[MainWindow]\nTop=10\nLeft=20\nHeight=30\n"));
    f.close();
    Settings s;
    s.TextWidth = 5;
    s.MainWindow.Width = 900;
    readSettingsFile(path, s);
    EXPECT_EQ(s.TextWidth, 70);
    EXPECT_EQ(s.MainWindow.Width, 0); // no Width line: the window starts centred
    EXPECT_EQ(s.MainWindow.Top, 10);

    // A missing file also resets to defaults, so stale values in the target never survive a read.
    Settings missing;
    missing.TextWidth = 5;
    readSettingsFile(dir.filePath("none.ini"), missing);
    EXPECT_EQ(missing, Settings());
}

// A palette of exactly kMaxPaletteLength is accepted, while one character more makes the whole
// file Unusable: even the valid lines before it are discarded and the target stays at defaults.
// The kMaxIniSize - 100 case shows a large file under the size limit is still rejected for its
// palette.
TEST(Settings, APaletteLongerThanItsBoxMakesTheFileUnusable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Zumbrel.ini");
    struct Case {
        const char* key;
        qsizetype length;
        IniStatus status;
    } cases[] = {
        {"TextTable", kMaxPaletteLength, IniStatus::Read},
        {"ZenTable", kMaxPaletteLength, IniStatus::Read},
        {"TextTable", kMaxPaletteLength + 1, IniStatus::Unusable},
        {"ZenTable", kMaxPaletteLength + 1, IniStatus::Unusable},
        {"TextTable", kMaxIniSize - 100, IniStatus::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.length));
        // The long palette line comes last, after valid [MainWindow] and [Settings] lines, so the
        // Unusable cases prove the rejection covers the entire file.
        const QByteArray bytes =
            crlf("[MainWindow]\nTop=10\nWidth=900\n[Settings]\nTextWidth=12\n") + c.key + '=' +
            QByteArray(c.length, 'a') + "\r\n";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        Settings s;
        s.TextWidth = 5;
        ASSERT_EQ(readSettingsFile(path, s), c.status);
        if (c.status == IniStatus::Read) {
            EXPECT_EQ(s.TextWidth, 12);
            // A key starting with T means TextTable; otherwise the case is ZenTable.
            EXPECT_EQ((c.key[0] == 'T' ? s.TextTable : s.ZenTable), QString(c.length, u'a'));
        } else {
            EXPECT_EQ(s, Settings()); // nothing of the file is used
        }
        // Reading must leave the file's bytes exactly as written, even when the file is rejected.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
}

// A 4000-character TextTable cannot fit under the 1024-byte write limit, so the write must fail
// and the file must still hold the bytes of the earlier successful write.
TEST(Settings, FailedWriteLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Zumbrel.ini");
    Settings old;
    ASSERT_TRUE(writeSettingsFile(path, old));
    const QByteArray before = iniBytes(old);

    Settings big;
    big.TextTable = QString(4000, u'x');
    // Limit the size of files this process may write, so the new file cannot be written.
    bool ok = true;
    // The outer assertion checks that the limit was in place while the lambda ran; ok is captured
    // by reference to carry out the write's result.
    ASSERT_TRUE(zumbrel::test::withFileSizeLimit(1024, [&] { ok = writeSettingsFile(path, big); }));
    EXPECT_FALSE(ok);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A folder that does not exist also makes the write report failure.
    EXPECT_FALSE(writeSettingsFile(dir.filePath("no/such/folder/Zumbrel.ini"), old));
}

// One fault is injected per pass, at the create, write or rename step; each must leave the old
// file's bytes and no extra file behind.
TEST(Settings, SettingsFileSurvivesEveryFailedStep) {
    for (FaultStep step : {FaultStep::Create, FaultStep::Write, FaultStep::Rename}) {
        SCOPED_TRACE(int(step));
        QTemporaryDir dir;
        const QString path = dir.filePath("Zumbrel.ini");
        Settings old;
        old.TextWidth = 123;
        ASSERT_TRUE(writeSettingsFile(path, old));
        const QByteArray before = readAll(path);

        Settings changed;
        changed.TextWidth = 456;
        bool ok = true;
        {
            FaultScope fault(step, dir.path());
            ok = writeSettingsFile(path, changed);
            // At least one recorded failure proves the fault actually struck during this write,
            // rather than the test passing because nothing failed.
            EXPECT_GT(FaultScope::failures(), 0);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(readAll(path), before);
        // QDir::Hidden is included so that a leftover temporary file whose name starts with a dot
        // is still counted.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file is left behind";
    }
}

// Only a regular file, or a link to one, is read. A FIFO, a link to /dev/zero, a directory and a
// file over kMaxIniSize are all Unusable, and a missing path is Missing. In every outcome other
// than Read, TextWidth goes back from 5 to the default of 70.
TEST(Settings, OnlyARegularFileIsReadAndAnythingElseIsReportedUnusable) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // Under POSIX, opening a FIFO for reading with no writer blocks, so this case also needs
    // readSettingsFile to return without waiting on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.ini");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = dir.filePath("huge.ini");
    {
        QFile f(huge); // valid lines, then more than the limit
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(crlf("[Settings]\nTextWidth=12\n"));
        // resize pads the file with zero bytes past the limit, so its valid first lines do not
        // save it from rejection.
        ASSERT_TRUE(f.resize(kMaxIniSize + 1));
    }
    const QString good = dir.filePath("good.ini");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(crlf("[Settings]\nTextWidth=12\n"));
    }
    const QString link = dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(good, link));
    struct Case {
        QString path;
        IniStatus status;
    } cases[] = {
        {fifo, IniStatus::Unusable},
        {zero, IniStatus::Unusable},
        {folder, IniStatus::Unusable},
        {huge, IniStatus::Unusable},
        {good, IniStatus::Read},
        {link, IniStatus::Read},
        {dir.filePath("none.ini"), IniStatus::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Settings s;
        s.TextWidth = 5;
        EXPECT_EQ(readSettingsFile(c.path, s), c.status);
        EXPECT_EQ(s.TextWidth, c.status == IniStatus::Read ? 12 : 70);
    }
    // Rejecting the oversized file must not truncate or change it.
    EXPECT_EQ(QFileInfo(huge).size(), kMaxIniSize + 1);

    // A file this process may not read.
    zumbrel::test::FaultScope noRead(zumbrel::test::FaultStep::Read, dir.path());
    Settings s;
    EXPECT_EQ(readSettingsFile(good, s), IniStatus::Unusable);
    EXPECT_EQ(s, Settings());
}
