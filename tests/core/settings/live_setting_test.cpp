/*
 * Checks the live settings file kept beside the main .ini: how its path is derived, and how the
 * switch, mode, zoom and colour-text readers parse it, falling back to their defaults on missing,
 * malformed, oversized or non-regular input. Each writer rewrites the file, and the tests call one
 * writer after another to show that each keeps the values the others stored.
 */
#include "settings/live_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zumbrel::settings;

namespace {

// ASSERT here returns only from this helper, and the QFile closes on return so the reader sees
// every byte.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(LiveSetting, ReadsOnOnlyFromAFileThatSaysSo) {
    QTemporaryDir dir;
    // Zumbrel.ini maps to ZumbrelLive.ini in the same folder.
    const QString path = liveSettingPath(dir.filePath("Zumbrel.ini"));
    EXPECT_EQ(path, dir.filePath("ZumbrelLive.ini"));
    EXPECT_FALSE(readLiveSetting(path)); // missing: the default

    struct Case {
        QByteArray bytes;
        bool on;
    };
    // Key and value match without case, -1 counts as on but yes does not, a later line overrides
    // an earlier one, and 5000 leading spaces make the file read as off despite its valid line.
    const Case cases[] = {
        {liveSettingBytes(true), true},
        {liveSettingBytes(false), false},
        {"autoconvert=TRUE\n", true},
        {"AutoConvert=-1", true},
        {"AutoConvert=0\r\n", false},
        {"AutoConvert=yes\r\n", false},
        {"AutoConvert=True\r\nAutoConvert=False\r\n", false}, // the last line holds
        {"Convert=True\r\n", false},
        {QByteArray(5000, ' ') + "\nAutoConvert=True\n", false}, // too large to be ours
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(readLiveSetting(path), c.on) << c.bytes.left(60).toStdString();
    }
}

TEST(LiveSetting, IsWrittenWholeAndAFolderOrPipeReadsAsOff) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ZumbrelLive.ini");
    ASSERT_TRUE(writeLiveSetting(path, true));
    EXPECT_TRUE(readLiveSetting(path));
    ASSERT_TRUE(writeLiveSetting(path, false));
    EXPECT_FALSE(readLiveSetting(path));
    // Only the one file remains, hidden ones included, so writing leaves no temporary file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"ZumbrelLive.ini"});

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_FALSE(readLiveSetting(dir.filePath("folder")));
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(readLiveSetting(fifo)); // and does not wait for a writer
}

TEST(LiveSetting, TheModeSitsBesideTheSwitchAndAnOldFileReadsAsTone) {
    using zumbrel::engine::ConvertMode;
    QTemporaryDir dir;
    const QString path = dir.filePath("ZumbrelLive.ini");
    EXPECT_EQ(readConvertMode(path), ConvertMode::Tone); // missing
    for (const ConvertMode mode : {ConvertMode::Tone, ConvertMode::Trace, ConvertMode::Mix})
        for (const bool on : {true, false}) {
            ASSERT_TRUE(writeLiveSetting(path, on, mode));
            EXPECT_EQ(readConvertMode(path), mode);
            EXPECT_EQ(readLiveSetting(path), on);
        }
    // The bytes show a [Live] section, CRLF line ends, and the mode written in lowercase after the
    // switch.
    EXPECT_EQ(liveSettingBytes(true, ConvertMode::Mix),
              "[Live]\r\nAutoConvert=True\r\nMode=mix\r\n");
    struct Case {
        QByteArray bytes;
        ConvertMode mode;
    };
    // Mode values are trimmed and matched without case; an unknown value reads as Tone, and the
    // last Mode line holds.
    const Case cases[] = {
        {"[Live]\r\nAutoConvert=True\r\n", ConvertMode::Tone}, // written before there were modes
        {"mode= Trace \n", ConvertMode::Trace},
        {"Mode=shade\r\n", ConvertMode::Tone},
        {"Mode=mix\r\nMode=trace\r\n", ConvertMode::Trace},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(readConvertMode(path), c.mode) << c.bytes.toStdString();
    }
}

// Fit is the default and writes no line, so a file of an earlier version reads and writes alike;
// each writer keeps what the other wrote.
TEST(LiveSetting, TheZoomSitsBesideTheOthersAndEachWriterKeepsTheOthersValue) {
    using zumbrel::engine::ConvertMode;
    QTemporaryDir dir;
    const QString path = dir.filePath("ZumbrelLive.ini");
    EXPECT_EQ(readZoom(path), kZoomFit); // missing
    EXPECT_EQ(liveSettingBytes(true, ConvertMode::Mix, kZoomFit),
              liveSettingBytes(true, ConvertMode::Mix));
    struct Case {
        QByteArray bytes;
        double zoom;
    };
    // 0.25 and 8 are kept while 0.1 and 9 fall back to fit, as do text, nan and inf; the last Zoom
    // line holds.
    const Case cases[] = {
        {"Zoom=1\r\n", 1},          {"zoom= 0.25 \n", 0.25},    {"Zoom=8", 8},
        {"Zoom=9\r\n", kZoomFit},   {"Zoom=0.1\r\n", kZoomFit}, {"Zoom=fit\r\n", kZoomFit},
        {"Zoom=nan\r\n", kZoomFit}, {"Zoom=inf\r\n", kZoomFit}, {"Zoom=2\r\nZoom=3\r\n", 3},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(readZoom(path), c.zoom) << c.bytes.toStdString();
    }
    ASSERT_TRUE(writeLiveSetting(path, true, ConvertMode::Trace));
    ASSERT_TRUE(writeZoom(path, 1.5));
    EXPECT_TRUE(readLiveSetting(path));
    EXPECT_EQ(readConvertMode(path), ConvertMode::Trace);
    // Rewriting switch and mode must carry over the zoom that writeZoom stored.
    ASSERT_TRUE(writeLiveSetting(path, false, ConvertMode::Mix));
    EXPECT_EQ(readZoom(path), 1.5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file shows the line order switch, mode, zoom, with 1.5 written as it was given.
    EXPECT_EQ(f.readAll(), "[Live]\r\nAutoConvert=False\r\nMode=mix\r\nZoom=1.5\r\n");
    f.close();
    // Going back to fit must leave the mode untouched.
    ASSERT_TRUE(writeZoom(path, kZoomFit));
    EXPECT_EQ(readZoom(path), kZoomFit);
    EXPECT_EQ(readConvertMode(path), ConvertMode::Mix);
}

TEST(LiveSetting, ColourTextKeepsTheOtherSettingsAndTheyKeepIt) {
    using zumbrel::engine::ConvertMode;
    QTemporaryDir dir;
    const QString path = dir.filePath("ZumbrelLive.ini");
    EXPECT_FALSE(readColorText(path)); // missing: off
    ASSERT_TRUE(writeLiveSetting(path, true, ConvertMode::Trace));
    ASSERT_TRUE(writeZoom(path, 2));
    ASSERT_TRUE(writeColorText(path, true));
    EXPECT_TRUE(readColorText(path));
    EXPECT_TRUE(readLiveSetting(path));
    EXPECT_EQ(readConvertMode(path), ConvertMode::Trace);
    EXPECT_EQ(readZoom(path), 2);
    // Rewriting switch, mode and zoom must keep the colour-text value written before.
    ASSERT_TRUE(writeLiveSetting(path, false, ConvertMode::Mix));
    ASSERT_TRUE(writeZoom(path, 1));
    EXPECT_TRUE(readColorText(path));
    ASSERT_TRUE(writeColorText(path, false));
    EXPECT_FALSE(readColorText(path));
    EXPECT_EQ(readConvertMode(path), ConvertMode::Mix);
    EXPECT_EQ(readZoom(path), 1);
}
