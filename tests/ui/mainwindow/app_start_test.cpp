/*
 * Tests start-up through MainFixture and mainwindow::runZumbrel. When a first instance is already
 * listening through platform::SingleInstance, a second start hands its file to it, exits with 0
 * and writes no settings. The first instance opens that file or keeps its name, depending on what
 * the file is. ForwardedFile wires the first instance's activationRequested signal to
 * mainwindow::openForwarded on the fixture's window. Settings files that cannot be read as such
 * are reported once as a warning, defaults are used, and the file is left exactly as it was.
 */
#include "main_fixture.h"

#include "mainwindow/app_start.h"
#include "messages/messages.h"
#include "platform/single_instance.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zumbrel;
using platform::Listening;

namespace {

// Uses lstat, so a link reports its own mode rather than its target's. Returns 0 when the path
// does not exist. Comparing modes before and after shows that the path was not replaced.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

class ForwardedFile : public test::MainFixture {
protected:
    QTemporaryDir folder;
    // Tied to the temporary folder, which secondWith passes to each second start as its
    // instanceFolder.
    platform::SingleInstance first{folder.path()};

    // start() must come first, because w is the receiver of the connection.
    void startFirst() {
        start();
        ASSERT_EQ(first.listen(), Listening::Yes);
        QObject::connect(&first, &platform::SingleInstance::activationRequested, w.get(),
                         [this](const QString& f) { mainwindow::openForwarded(*w, f); });
    }
    // Runs a whole second start in this process with its own ini path, which a test later expects
    // never to be created.
    void secondWith(const QString& file) {
        mainwindow::StartOptions second;
        second.arguments = {file};
        second.instanceFolder = folder.path();
        second.iniPath = dir.filePath("second.ini");
        EXPECT_EQ(mainwindow::runZumbrel(second), 0);
    }
};

// A forwarded file follows the rule of a first start's file: a text opens in the text view, a
// picture in the main window.
TEST_F(ForwardedFile, OpensWhereAFirstStartWouldOpenIt) {
    startFirst();
    const QString file = test::dataFile("good/px6x4.png");
    secondWith(file);
    // Polled, because the file arrives through the event loop after runZumbrel returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->windowTitle() == "px6x4.png - Zumbrel"; }));
    EXPECT_EQ(state.PicturePath, file);
    EXPECT_EQ(picture()->size(), QSize(6, 4));

    // Both lower and upper case .txt names go to the text view, while the title, PicturePath and
    // the shown picture stay as they were.
    for (const char* name : {"note.txt", "LOUD.TXT"}) {
        const QString text = dir.filePath(QString::fromUtf8(name));
        // An empty file is enough; only its name decides where it opens.
        QFile(text).open(QIODevice::WriteOnly);
        textView.read.clear();
        secondWith(text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !textView.read.isEmpty(); })) << name;
        EXPECT_EQ(textView.read, QStringList{text}) << name;
        EXPECT_TRUE(messenger.shown.isEmpty()) << qPrintable(messenger.lastText());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("px6x4.png - Zumbrel"));
        EXPECT_EQ(state.PicturePath, file);
        EXPECT_EQ(picture()->size(), QSize(6, 4));
    }
    // The second start wrote no settings file of its own.
    EXPECT_FALSE(QFile::exists(dir.filePath("second.ini")));
}

// A name that is no file is kept for the open dialog without a word, as at a first start; the
// picture shown stays.
TEST_F(ForwardedFile, ThatIsNoFileIsKeptSilentlyAsAtAFirstStart) {
    startFirst();
    const QString shown = test::dataFile("good/px6x4.png");
    secondWith(shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowTitle() == "px6x4.png - Zumbrel"; }));
    // A folder named like a picture is no file either.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    for (const char* name : {"gone.jpg", "folder.jpg"}) {
        QSignalSpy arrived(&first, &platform::SingleInstance::activationRequested);
        secondWith(dir.filePath(QString::fromUtf8(name)));
        // Waits for the signal and then processes events once, so the slot's work is done before
        // the checks.
        ASSERT_TRUE(arrived.wait(2000)) << name;
        QCoreApplication::processEvents();
        EXPECT_TRUE(messenger.shown.isEmpty()) << qPrintable(messenger.lastText());
        // PicturePath takes the forwarded name even though nothing loads.
        EXPECT_EQ(state.PicturePath, dir.filePath(QString::fromUtf8(name)));
        EXPECT_EQ(w->windowTitle(), "px6x4.png - Zumbrel");
        EXPECT_EQ(picture()->size(), QSize(6, 4));
    }
}

TEST_F(ForwardedFile, WaitsForAModalDialogToClose) {
    startFirst();
    // While this modal child is shown, the forwarded file has to wait.
    QDialog modal(w.get());
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    QSignalSpy arrived(&first, &platform::SingleInstance::activationRequested);
    secondWith(test::dataFile("good/px6x4.gif"));
    ASSERT_TRUE(arrived.wait(2000)); // handled: the window's own slot runs first
    QCoreApplication::processEvents();
    // The title is still the bare one after the signal: the open is held back while the modal
    // dialog shows.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zumbrel"));
    modal.close();
    // Closing the dialog lets the held file open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->windowTitle() == "px6x4.gif - Zumbrel"; }));
}

class UnusableSettings : public test::MainFixture {};

TEST_F(UnusableSettings, AreToldAtStartAndLeftAsTheyWere) {
    // A link to an endless device, a FIFO, an oversized file and a folder: none of them may be
    // read as settings or overwritten.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"link to /dev/zero", [](const QString& p) { QFile::link("/dev/zero", p); }},
        {"FIFO", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
        {"over 16 MB",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("[Settings]\r\nTextWidth=12\r\n");
             // Starts like valid settings but is one byte over kMaxIniSize, so only its size
             // rejects it.
             f.resize(settings::kMaxIniSize + 1);
         }},
        {"folder", [](const QString& p) { QDir().mkdir(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the previous case left, whether a file, a link or a folder.
        QFile::remove(iniPath());
        QDir().rmdir(iniPath());
        c.make(iniPath());
        // Mode and size are taken before start, to show afterwards that the close neither wrote
        // through the path nor replaced it.
        const mode_t before = modeOf(iniPath());
        const qint64 size = QFileInfo(iniPath()).size();
        messenger.shown.clear();
        start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !messenger.shown.isEmpty(); }));
        ASSERT_EQ(messenger.shown.size(), 1);
        EXPECT_EQ(messenger.lastText(), msg::iniUnusable(iniPath()));
        EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::Warning);
        // The defaults are used, so the width is 70.
        EXPECT_EQ(w->txtWidth->text(), QStringLiteral("70"));
        // A changed setting that a normal close would write.
        w->txtWidth->setText(QStringLiteral("33"));
        w->close();
        EXPECT_EQ(modeOf(iniPath()), before);
        EXPECT_EQ(QFileInfo(iniPath()).size(), size);
        // Nothing new appears beside the ini path: the one entry is the path itself, or there are
        // none when it is a folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  QFileInfo(iniPath()).isDir() ? 0 : 1);
        // Drops the window, so the next start builds a fresh one.
        w.reset();
    }
    // A file that reads is not mentioned, and is written at the close.
    QFile::remove(iniPath());
    QDir().rmdir(iniPath());
    messenger.shown.clear();
    start();
    EXPECT_TRUE(messenger.shown.isEmpty());
    w->close();
    // The changed settings are written at the close.
    EXPECT_TRUE(QFileInfo(iniPath()).isFile());
}

TEST(SingleInstance, SecondInstanceHandsItsFileToTheFirstAndEndsWritingNothing) {
    QTemporaryDir folder, dir;
    platform::SingleInstance first(folder.path());
    // Before anyone listens, activateRunning finds nobody and returns false.
    EXPECT_FALSE(first.activateRunning()); // nobody there yet
    ASSERT_EQ(first.listen(), Listening::Yes);
    QSignalSpy activated(&first, &platform::SingleInstance::activationRequested);

    // No argument hands on an empty string, and surrounding quotes are stripped. A newline and
    // non-ASCII characters pass unchanged.
    struct Case {
        QStringList arguments;
        QString handed;
    } cases[] = {
        {{}, QString()},
        {{"a picture.png"}, QDir::currentPath() + "/a picture.png"}, // relative: made absolute
        {{"\"/x/quoted y.jpg\""}, "/x/quoted y.jpg"},
        {{QString::fromUtf8("/x/画像\n.bmp")}, QString::fromUtf8("/x/画像\n.bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        activated.clear();
        mainwindow::StartOptions second;
        second.arguments = c.arguments;
        second.instanceFolder = folder.path();
        second.iniPath = dir.filePath("Zumbrel.ini");
        EXPECT_EQ(mainwindow::runZumbrel(second), 0);
        ASSERT_TRUE(activated.wait(2000));
        EXPECT_EQ(activated.first().first().toString(), c.handed);
        // The second start left its ini folder empty.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}
