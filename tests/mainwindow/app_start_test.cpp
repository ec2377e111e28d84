/*
 * Tests the start-up pieces the main window relies on: the named single-instance lock, where
 * settings and the manual are looked for, and turning termination signals into Qt signals. Each
 * single-instance test uses a fresh UUID name, so runs never meet each other's sockets or lock
 * files. An instance has to call listen before another's activateRunning can reach it, and
 * activation arrives as activationRequested, which QSignalSpy::wait receives by running the event
 * loop.
 */
#include "mainwindow/app_start.h"
#include "platform/program_paths.h"
#include "platform/single_instance.h"
#include "platform/termination.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>

using namespace zumbrel;

namespace {
QString uniqueName() {
    return QStringLiteral("zumbrel-test-") + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

TEST(SingleInstance, SecondInstanceBringsTheFirstForwardAndEndsWritingNothing) {
    const QString name = uniqueName();
    platform::SingleInstance first(name);
    EXPECT_FALSE(first.activateRunning()); // nobody there yet
    ASSERT_TRUE(first.listen());
    QSignalSpy activated(&first, &platform::SingleInstance::activationRequested);

    QTemporaryDir dir;
    mainwindow::StartOptions second;
    second.instanceName = name;
    second.iniPath = dir.filePath("Zumbrel.ini");
    // With an instance already listening under that name, runZumbrel only activates it and returns
    // 0; the empty folder shows no settings file was created.
    EXPECT_EQ(mainwindow::runZumbrel(second), 0);
    EXPECT_TRUE(activated.wait(2000));
    EXPECT_FALSE(QFile::exists(second.iniPath));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(SingleInstance, StaleSocketOfACrashedInstanceIsReplaced) {
    const QString name = uniqueName();
    {
        // Destroyed at the end of the block after listening, which leaves the name as a crashed
        // instance would.
        platform::SingleInstance crashed(name);
        ASSERT_TRUE(crashed.listen());
    }
    // A real crash leaves the lock behind too, naming a process that is gone.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    // The lock file lives in the temporary folder as the name plus ".lock" and holds a process id,
    // "zumbrel" and the host name, one per line; here the id belongs to a process that has already
    // exited.
    QFile lock(QDir::temp().filePath(name + ".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nzumbrel\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();

    platform::SingleInstance next(name);
    EXPECT_FALSE(next.activateRunning());
    EXPECT_TRUE(next.listen());
}

// Both instances are created before either listens, so the second sees nothing running, yet its
// own listen must fail once the first holds the name.
TEST(SingleInstance, ALiveInstanceKeepsItsNameAgainstOneStartedAtTheSameTime) {
    const QString name = uniqueName();
    platform::SingleInstance first(name), second(name);
    EXPECT_FALSE(second.activateRunning()); // both looked before either listened
    ASSERT_TRUE(first.listen());
    EXPECT_FALSE(second.listen());
    QSignalSpy activated(&first, &platform::SingleInstance::activationRequested);
    EXPECT_TRUE(second.activateRunning());
    EXPECT_TRUE(activated.wait(2000));
}

TEST(ProgramPaths, SettingsBesideAWritableProgramElseInTheConfigFolder) {
    QTemporaryDir program, config;
    EXPECT_EQ(platform::iniPathFor(program.path(), config.path()),
              QDir(program.path()).filePath("Zumbrel.ini"));
    // A program folder that does not exist sends settings to the config folder, and iniPathFor
    // creates that folder, as the exists check below shows.
    const QString missing = program.filePath("no/such/dir");
    EXPECT_EQ(platform::iniPathFor(missing, config.filePath("sub")),
              QDir(config.filePath("sub")).filePath("Zumbrel.ini"));
    EXPECT_TRUE(QDir(config.filePath("sub")).exists());

    EXPECT_EQ(platform::manualPathFor(program.path(), config.path()), QString());
    QFile m(config.filePath("Manual.txt"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.close();
    EXPECT_EQ(platform::manualPathFor(program.path(), config.path()), m.fileName());
}

TEST(TerminationRequests, ASignalFromOutsideArrivesOnTheEventLoop) {
    // A fresh TerminationRequests per signal; std::raise delivers synchronously, and the request
    // must reach the event loop exactly once.
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        platform::TerminationRequests requests;
        QSignalSpy requested(&requests, &platform::TerminationRequests::requested);
        ASSERT_EQ(std::raise(sig), 0); // would end the test if nothing caught it
        EXPECT_TRUE(requested.wait(2000));
        EXPECT_EQ(requested.count(), 1);
    }
}
