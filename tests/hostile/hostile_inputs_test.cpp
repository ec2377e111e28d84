// Inputs that can really reach the program, through its real paths: the picture loader, the
// command-line tool and the text view's reader. Each ends in a message or a result, never a
// crash or a hang, within bounded memory.
#include "engine/code_page.h"
#include "messages/messages.h"
#include "platform/surface.h"
#include "settings/settings.h"
#include "support/convert_tool.h"
#include "support/fault_injection.h"
#include "support/progressive_jpeg.h"
#include "support/sanitizer.h"
#include "ui/textview/text_view_fixture.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zumbrel;

namespace {

using test::ToolRun;

QString data(const char* name) {
    return QStringLiteral(ZUMBREL_TEST_DATA "/") + name;
}

// Peak resident memory of this process in MiB.
long selfPeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// The bound for the tool on these inputs: a refused picture is never decoded.
constexpr long kToolBoundMiB = 512;
// The bound for the text view on a 300 MB text: the bytes, the text, and nothing drawn.
constexpr long kViewBoundMiB = 2048;

class HostileInputs : public test::TextViewTest {
protected:
    // The highest peak of the tool's own memory over its runs so far, in MiB.
    long toolPeakMiB = 0;

    // Runs the tool through peak_memory: a child of this process would carry this process's
    // peak on its record (888 MiB after the huge texts), not its own.
    ToolRun convert(const QStringList& args) {
        const QString record = path("peak.txt");
        QProcess p;
        p.setProcessEnvironment(test::toolEnvironment());
        p.start(QStringLiteral(ZUMBREL_BIN_DIR "/peak_memory"),
                QStringList{record, QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert")} + args);
        EXPECT_TRUE(p.waitForFinished(120000)) << args.join(u' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        const ToolRun r{p.exitCode(), p.readAllStandardOutput(),
                        QString::fromUtf8(p.readAllStandardError())};
        bool ok = false;
        const long kib = readBytes(record).trimmed().toLong(&ok);
        EXPECT_TRUE(ok) << "no peak recorded";
        toolPeakMiB = std::max(toolPeakMiB, kib / 1024);
        return r;
    }

    // The picture is refused before its buffers are allocated, by the loader and by the tool.
    void expectTooLarge(const QString& picture) {
        EXPECT_EQ(platform::loadPicture(picture).status, platform::DecodeStatus::TooLarge);
        const ToolRun r = convert({picture});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "zumbrel-convert: " + picture +
                             ": too large: it would need more than 2048 MiB\n");
    }
};

} // namespace

TEST_F(HostileInputs, PicturesAreRefusedWithTheProgramsMessage) {
    const QString folder = path("looks_like.jpg");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The window gives the format message for each; the tool says what it found.
    const std::pair<QString, const char*> pictures[] = {
        {data("bad/empty.jpg"), "empty"},
        {data("bad/truncated.jpg"), "damaged or cut"},
        {data("bad/bmp_65535_square.bmp"), "too large: a side of more than 32767 pixels"},
        {data("bad/gif_65535_square.gif"), "too large: a side of more than 32767 pixels"},
        {data("bad/ico_65535_square.ico"), "damaged or cut"},
        {data("bad/bmp_40000_wide.bmp"), "too large: a side of more than 32767 pixels"},
        {folder, "is a folder"},
        {folder + '/', "is a folder"},
        {path("missing.png"), "no such file"},
        {path("missing/p.png"), "no such file"},
    };
    for (const auto& [p, reason] : pictures) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(platform::loadPicture(p).has_value());
        const ToolRun r = convert({p});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "zumbrel-convert: " + p + ": " + reason + '\n');
        EXPECT_TRUE(r.out.isEmpty());
    }
    if (!test::sanitized()) {
        EXPECT_LE(toolPeakMiB, kToolBoundMiB);
    }
}

TEST_F(HostileInputs, UnreadableFiles) {
    const QString pic = path("secret.png");
    ASSERT_TRUE(QFile::copy(data("good/px6x4.png"), pic));
    writeBytes(path("secret.txt"), "text");
    test::FaultScope noRead(test::FaultStep::Read, dir.path());
    EXPECT_FALSE(platform::loadPicture(pic).has_value());
    launcher.loadTextFile(path("secret.txt"));
    EXPECT_EQ(messenger.lastText(), msg::readFailed(path("secret.txt")));
    EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::Error);
}

TEST_F(HostileInputs, HugeTextsLoadButAreNotDrawn) {
    // 300 MB of text art lines, and two million short lines.
    const QString big = path("big.txt");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray line = QByteArray(98, '#') + "\r\n";
        const QByteArray chunk = line.repeated(10000);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(f.write(chunk), chunk.size());
    }
    const QString many = path("many.txt");
    writeBytes(many, QByteArray("x\r\n").repeated(2000000));

    for (const QString& p : {big, many}) {
        SCOPED_TRACE(p.toStdString());
        messenger.shown.clear();
        launcher.loadTextFile(p);
        ASSERT_EQ(messenger.shown.size(), 1);
        EXPECT_TRUE(messenger.lastText().startsWith(QString::fromUtf8("メモリ不足のため")));
        EXPECT_FALSE(view()->picCopyBuf->hasPicture());
        EXPECT_EQ(view()->viewText().size(), QFileInfo(p).size()); // every byte is there to save
    }
    if (!test::sanitized()) {
        EXPECT_LE(selfPeakMiB(), kViewBoundMiB);
    }
}

TEST_F(HostileInputs, ConversionExtremes) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    const QString tiny = path("one.png");
    ASSERT_TRUE(one.save(tiny));
    const ToolRun wide = convert({"--width", "999", tiny});
    EXPECT_EQ(wide.exitCode, 0);
    const QList<QByteArray> lines = wide.out.split('\n');
    EXPECT_EQ(lines.size(), 500); // f = 2/999: 500 lines of one pixel row
    EXPECT_EQ(lines.front(), QByteArray(999, '#') + '\r');

    QByteArray kanji; // 256 consecutive two-byte codes from 0x889F
    for (int lead = 0x88; kanji.size() < 512; ++lead)
        for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && kanji.size() < 512; ++trail)
            if (trail != 0x7F) kanji.append(char(lead)).append(char(trail));
    const QString zen = engine::fromCodePage(kanji);
    ASSERT_EQ(zen.size(), 256);
    const ToolRun full = convert({"--zenkaku", "--zen-palette", zen, "--width", "20", tiny});
    EXPECT_EQ(full.exitCode, 0) << full.err.toStdString();
    EXPECT_TRUE(full.out.startsWith(kanji.left(2).repeated(10) + "\r\n"));

    // Characters the code page cannot hold would print as "?": the tool refuses them by name.
    const ToolRun foreign =
        convert({"--palette", QString::fromUtf8("😀é"), "--width", "3", "--tone", "0:255", tiny});
    EXPECT_EQ(foreign.exitCode, 2);
    EXPECT_TRUE(foreign.err.contains(QString::fromUtf8("\"😀\" (U+1F600)")))
        << foreign.err.toStdString();
    EXPECT_TRUE(foreign.out.isEmpty());

    // A settings file of random bytes: the window keeps the defaults where nothing could be read;
    // the tool, given it by name, refuses it.
    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator gen(12345);
    for (char& c : noise)
        c = char(gen.bounded(256));
    writeBytes(path("noise.ini"), noise);
    settings::Settings s;
    settings::readSettingsFile(path("noise.ini"), s);
    EXPECT_EQ(s, settings::Settings());
    const ToolRun withNoise = convert({"--settings", path("noise.ini"), tiny});
    EXPECT_EQ(withNoise.exitCode, 2);
    EXPECT_TRUE(withNoise.err.contains("is not a settings file")) << withNoise.err.toStdString();
    EXPECT_TRUE(withNoise.out.isEmpty());
    if (!test::sanitized()) {
        EXPECT_LE(toolPeakMiB, kToolBoundMiB);
    }
}

TEST_F(HostileInputs, OnlyRegularFilesAreReadAsPicturesOrTexts) {
    // A FIFO nobody writes to, a device without end and a link to it: refused at once.
    const QString fifo = path("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = path("zero.txt");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    for (const QString& p : {fifo, link, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(p.toStdString());
        messenger.shown.clear();
        launcher.loadTextFile(p);
        ASSERT_EQ(messenger.shown.size(), 1);
        EXPECT_EQ(messenger.lastText(), msg::readFailed(p));
        EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::Error);

        const platform::PictureLoad load = platform::loadPicture(p);
        EXPECT_FALSE(load.has_value());
        const ToolRun r = convert({p});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "zumbrel-convert: " + p + ": not a regular file\n");
    }
}

TEST_F(HostileInputs, PicturesOverTheMemoryLimitGetTheMemoryMessage) {
    // 282 bytes declaring 23170 x 23170: a progressive JPEG's coefficients would need gigabytes
    // besides the picture.
    expectTooLarge(data("bad/jpeg_progressive_23170_square.jpg"));
    if (!test::sanitized()) {
        EXPECT_LE(toolPeakMiB, kToolBoundMiB);
    }
}

TEST_F(HostileInputs, PicturesOfABatchShareOneMemoryBudget) {
    if (test::sanitized()) GTEST_SKIP() << "the sanitizers change what memory is resident";
    // Three progressive JPEGs whose coefficients take 726 MB each: two fit the 2 GiB budget, the
    // third waits for one of them (each took the whole limit before: 2.1 GB at once).
    const QByteArray jpeg = test::progressiveJpeg(11000, 11000, 3, 1);
    QStringList args{"-j", "3", "-w", "4", "--utf8"};
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        writeBytes(path(name), jpeg);
        args.append(path(name));
    }
    const ToolRun r = convert(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The same text three times, in order.
    const QByteArray one = r.out.left(r.out.size() / 3);
    EXPECT_TRUE(one.endsWith('\n') && one.size() > 4);
    EXPECT_EQ(r.out, one.repeated(3));
    EXPECT_LE(toolPeakMiB, 1700);
}

namespace {
QByteArray littleEndian(quint32 v, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * i)));
    return out;
}
} // namespace

// Headers whose pictures are within the limit as one buffer, while Qt's reader of the format holds
// more: refused before Qt allocates anything.
TEST_F(HostileInputs, QtReadersBuffersCountAgainstTheMemoryLimit) {
    // An icon whose one image is a PNG of 23170 x 23171: as a PNG file alone, it is too large.
    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x5A\x82\0\0\x5A\x83\x08\x06\0\0\0", 29);
    png += QByteArray(4, '\0') + QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    const QByteArray ico = QByteArray("\0\0\x01\0\x01\0\0\0\0\0\x01\0\x20\0", 14) +
                           littleEndian(quint32(png.size()), 4) + littleEndian(22, 4) + png;
    // An 8-bit grey TIFF of 23170 x 23170, its one deflated strip inside the file.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += littleEndian(9, 2);
    const auto entry = [&tiff](int tag, int type, quint32 value) {
        tiff += littleEndian(quint32(tag), 2) + littleEndian(quint32(type), 2) +
                littleEndian(1, 4) + littleEndian(value, 4);
    };
    entry(256, 4, 23170);
    entry(257, 4, 23170);
    entry(258, 3, 8);
    entry(259, 3, 8);
    entry(262, 3, 1);
    entry(273, 4, 8 + 2 + 9 * 12 + 4);
    entry(277, 3, 1);
    entry(278, 4, 23170);
    entry(279, 4, 16);
    tiff += littleEndian(0, 4) + QByteArray(16, '\0');
    // An animation on a canvas of 20000 x 20000, drawn beside its frame.
    QByteArray webp = QByteArray("WEBPVP8X", 8) + littleEndian(10, 4) +
                      QByteArray("\x02\0\0\0", 4) + littleEndian(19999, 3) +
                      littleEndian(19999, 3) + QByteArray("ANIM", 4) + littleEndian(6, 4) +
                      QByteArray(6, '\0');
    webp = "RIFF" + littleEndian(quint32(webp.size()), 4) + webp;

    for (const auto& [name, bytes] :
         {std::pair{"icon.ico", ico}, {"grey.tif", tiff}, {"canvas.webp", webp}}) {
        SCOPED_TRACE(name);
        const QString p = path(name);
        writeBytes(p, bytes);
        expectTooLarge(p);
    }
    if (!test::sanitized()) {
        EXPECT_LE(toolPeakMiB, kToolBoundMiB);
    }
}
