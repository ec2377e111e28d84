// The single-instance rule against stale files, other users and unsafe places.
#include "platform/single_instance.h"
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace zumbrel;
using platform::Listening;

namespace {

// Gives the path in the file system's byte encoding, which the POSIX calls below take.
QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

// A socket file with no one listening, as a crash leaves it.
void leaveSocketAt(const QString& path) {
    // Binding creates the socket file. Closing without unlinking then leaves that file with no
    // listener behind it. The zeroed address keeps its last byte as the terminator, because
    // strncpy copies at most one byte less than the buffer.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, local(path).constData(), sizeof addr.sun_path - 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);
}

// lstat, not stat, so a link reports itself rather than its target. A missing path gives 0, which
// matches no expected mode.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(local(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Sets an environment variable for the life of the scope.
class EnvScope {
public:
    // Whether the variable was set is kept apart from its value, so the destructor can tell an
    // unset variable from an empty one. A null value unsets the variable, while an empty non-null
    // one sets it to empty, as the "empty" case below needs.
    EnvScope(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        m_had = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Puts back the old value, or unsets the variable again if it was unset before.
    ~EnvScope() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; the string literals used here
    // do.
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

// A listening socket of another user at a path in this user's folder: made by that user in a
// folder of theirs, then moved here (only root can put anything into a private folder).
class ForeignListener {
public:
    // The child drops to kNobody before binding, so the socket belongs to that user. The child
    // writes one byte on ready to report how it went, then waits on done until the parent closes
    // it. The parent moves the socket into place. With ownedByUs, the file is given back to us
    // while the listener stays theirs. m_ok is true only when all of these steps succeeded.
    ForeignListener(const QString& at, const QString& scratch, bool ownedByUs) {
        const QByteArray made = local(scratch + "/s"), target = local(at);
        int ready[2], done[2];
        // Without both pipes no child is started: m_pid stays -1, m_ok stays false, and nothing is
        // waited for later.
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, made.constData(), sizeof addr.sun_path - 1);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The groups and the group id are dropped before the user id, because once setuid
            // gives up root the process can change neither.
            const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(test::kNobody) == 0 &&
                            ::setuid(test::kNobody) == 0 &&
                            ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                            ::listen(s, 4) == 0;
            // 'r' tells the parent the socket is listening; any other byte makes m_ok false.
            char c = ok ? 'r' : 'x';
            if (::write(ready[1], &c, 1) != 1) ::_exit(3);
            // read returns 0 only when every write end of done is closed, which happens when
            // finishUntouched closes m_done.
            while (::read(done[0], &c, 1) > 0) {
            }
            // Told to end: a peer that connected must have sent nothing.
            ::fcntl(s, F_SETFL, O_NONBLOCK);
            // Non-blocking, so accept returns at once when nobody connected. The exit status is 1
            // only when a peer connected and sent at least one byte.
            const int peer = ::accept(s, nullptr, nullptr);
            char buf[16];
            ::_exit(peer >= 0 && ::read(peer, buf, sizeof buf) > 0 ? 1 : 0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        // Held open for the child's life; closing it is the signal to end.
        m_done = done[1];
        char c = 0;
        // Any failed step short-circuits the rest, so a failed rename is never followed by lchown.
        m_ok = ::read(ready[0], &c, 1) == 1 && c == 'r' &&
               ::rename(made.constData(), target.constData()) == 0 &&
               (!ownedByUs || ::lchown(target.constData(), ::geteuid(), ::getegid()) == 0);
        ::close(ready[0]);
    }
    bool ok() const { return m_ok; }
    // True when the listener ended without having been sent anything.
    ~ForeignListener() {
        // Collects the child if no test did, so it is not left blocked on the pipe.
        if (m_pid > 0) finishUntouched();
    }
    // The object owns a child process and a pipe end, and a copy would close and wait for them
    // twice.
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;
    // Closing m_done ends the child's wait, and waitpid then collects its exit status. Setting
    // m_pid to -1 makes a second call, such as the one from the destructor, return false without
    // waiting.
    bool finishUntouched() {
        if (m_pid <= 0) return false;
        ::close(m_done);
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    // -1 means there is no child to wait for.
    pid_t m_pid = -1;
    int m_done = -1;
    bool m_ok = false;
};

} // namespace

// The short process gives a pid that has already ended. The lock lines are that pid, the program
// name and the host name. Since nobody is listening, activateRunning must fail, and listen must
// take over the stale files.
TEST(SingleInstance, StaleSocketAndLockOfACrashedInstanceAreReplaced) {
    QTemporaryDir folder;
    // A real crash leaves the socket and the lock behind, naming a process that is gone.
    leaveSocketAt(folder.filePath("zumbrel-instance"));
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile lock(folder.filePath("zumbrel-instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nzumbrel\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();

    platform::SingleInstance next(folder.path());
    EXPECT_FALSE(next.activateRunning());
    EXPECT_EQ(next.listen(), Listening::Yes);
}

// Both instances check before either listens. Once the first listens, the second is refused the
// socket, but its request reaches the first. The spy's wait runs the event loop until the signal
// arrives.
TEST(SingleInstance, ALiveInstanceKeepsItsFolderAgainstOneStartedAtTheSameTime) {
    QTemporaryDir folder;
    platform::SingleInstance first(folder.path()), second(folder.path());
    EXPECT_FALSE(second.activateRunning()); // both looked before either listened
    ASSERT_EQ(first.listen(), Listening::Yes);
    EXPECT_EQ(second.listen(), Listening::TakenByAnother);
    QSignalSpy activated(&first, &platform::SingleInstance::activationRequested);
    EXPECT_TRUE(second.activateRunning());
    EXPECT_TRUE(activated.wait(2000));
}

// An empty folder turns the feature off: nothing is sent, even with a file path, and listening is
// impossible.
TEST(SingleInstance, WithoutASafePlaceTheProgramRunsAlone) {
    platform::SingleInstance none{QString()};
    EXPECT_FALSE(none.enabled());
    EXPECT_FALSE(none.activateRunning(QStringLiteral("/x.png")));
    EXPECT_EQ(none.listen(), Listening::Impossible);
}

// The cases run in order over shared places, so each round first undoes the last. It closes the
// live server, ends any foreign listener and checks that it was sent nothing, removes both
// candidate folders, and puts the runtime folder back to 0700 and ours. Cases that need root are
// skipped without it.
TEST(InstanceFolder, APrivateFolderIsMadeAndCheckedWhenTheRuntimeFolderIsMissing) {
    QTemporaryDir top;
    QTemporaryDir runtime; // private: 0700, this user's
    QTemporaryDir scratch; // where another user makes a socket
    ::chmod(local(scratch.path()).constData(), 0777);
    const QString tmp = top.filePath("tmp"), cache = top.filePath("cache");
    ASSERT_TRUE(QDir().mkdir(tmp));
    // Sticky and open to everyone, like a shared temporary folder.
    ASSERT_EQ(::chmod(local(tmp).constData(), 01777), 0);
    const EnvScope tmpdir("TMPDIR", local(tmp));
    const EnvScope cacheHome("XDG_CACHE_HOME", local(cache));
    // The folder name carries the effective user id, so each user has their own.
    const QString name = QStringLiteral("zumbrel-%1").arg(::geteuid());
    const QString inTmp = tmp + '/' + name, inCache = cache + '/' + name;
    const bool root = test::canChangeUser();

    struct Case {
        const char* name;
        std::function<void()> prepare; // what stands at the places beforehand
        QByteArray runtime;            // XDG_RUNTIME_DIR; null: unset
        QString expected;
        bool needsRoot = false;
    };
    // Declared before the cases because their lambdas capture these by reference.
    std::optional<ForeignListener> foreign;
    QLocalServer live;
    const Case cases[] = {
        {"runtime folder of this user", [] {}, local(runtime.path()), runtime.path()},
        {"unset: made in the temporary folder", [] {}, QByteArray(), inTmp},
        {"empty", [] {}, QByteArray(""), inTmp},
        {"runtime folder open to others", [&] { ::chmod(local(runtime.path()).constData(), 0755); },
         local(runtime.path()), inTmp},
        {"own stale socket of an earlier version replaced", [&] { leaveSocketAt(inTmp); },
         QByteArray(), inTmp},
        {"own live socket of an earlier version kept", [&] { live.listen(inTmp); }, QByteArray(),
         inCache},
        {"another user listening under our name (as earlier versions did)",
         [&] { foreign.emplace(inTmp, scratch.path(), false); }, QByteArray(), inCache, true},
        {"a link, even to a private folder of ours, is no folder",
         [&] { QFile::link(runtime.path(), inTmp); }, QByteArray(), inCache},
        {"another user's folder under our name",
         [&] {
             QDir().mkdir(inTmp);
             ::chown(local(inTmp).constData(), test::kNobody, test::kNobody);
         },
         QByteArray(), inCache, true},
        {"another user's runtime folder (su)",
         [&] { ::chown(local(runtime.path()).constData(), test::kNobody, test::kNobody); },
         local(runtime.path()), inTmp, true},
        {"no safe place at all",
         [&] {
             QFile::link(runtime.path(), inTmp);
             QFile::link(runtime.path(), inCache);
         },
         QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) continue;
        live.close();
        if (foreign) {
            EXPECT_TRUE(foreign->finishUntouched());
        }
        foreign.reset();
        // unlink removes a file, link or socket, and rmdir an empty folder; for each path, the one
        // that does not apply fails and is ignored.
        for (const QString& p : {inTmp, inCache}) {
            ::unlink(local(p).constData());
            ::rmdir(local(p).constData());
        }
        QDir().mkpath(cache);
        ::chmod(local(runtime.path()).constData(), 0700);
        ::chown(local(runtime.path()).constData(), ::geteuid(), ::getegid());
        c.prepare();
        // Set after prepare and restored at the end of each round, when xdg goes out of scope.
        const EnvScope xdg("XDG_RUNTIME_DIR", c.runtime);
        const QString folder = platform::instanceFolder();
        EXPECT_EQ(folder, c.expected);
        if (foreign) {
            EXPECT_TRUE(foreign->ok());
        }
        // A chosen folder must be a real directory of mode 0700; lstat makes a link fail this. It
        // must also work: with nobody answering, listening succeeds.
        if (!folder.isEmpty()) {
            EXPECT_EQ(modeOf(folder), mode_t(S_IFDIR | 0700));
            platform::SingleInstance instance(folder);
            EXPECT_FALSE(instance.activateRunning());
            EXPECT_EQ(instance.listen(), Listening::Yes);
        }
    }
}

// Runs twice: once with their socket file, once with our file in front of their listener. A lock
// naming this test's parent, a live process, is handed to kNobody as well. Neither may stop us
// from listening, and the listener must end having received nothing, so the file path was never
// sent.
TEST(SingleInstance, AnotherUsersSocketOrLockIsNeverUsedAndNeverBlocks) {
    if (!test::canChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir scratch;
    ASSERT_EQ(::chmod(local(scratch.path()).constData(), 0777), 0);
    for (bool fileOwnedByUs : {false, true}) {
        SCOPED_TRACE(fileOwnedByUs ? "their listener behind our file" : "their socket");
        QTemporaryDir folder;
        const QString socket = folder.filePath("zumbrel-instance");
        ForeignListener theirs(socket, scratch.path(), fileOwnedByUs);
        ASSERT_TRUE(theirs.ok());
        // Their lock, held by a live process of theirs.
        const QString lockPath = socket + ".lock";
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(::getppid()) + "\nzumbrel\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        ASSERT_EQ(::chown(local(lockPath).constData(), test::kNobody, test::kNobody), 0);

        platform::SingleInstance instance(folder.path());
        EXPECT_FALSE(instance.activateRunning(QStringLiteral("/home/me/secret.png")));
        EXPECT_EQ(instance.listen(), Listening::Yes);
        // S_IFMT keeps only the file type bits: the path must hold a socket again.
        EXPECT_EQ(modeOf(socket) & S_IFMT, mode_t(S_IFSOCK));
        EXPECT_TRUE(theirs.finishUntouched()) << "the path was sent to the other user";
    }
}

TEST(SingleInstance, OnlyThisUsersPeersAreAnswered) {
    if (!test::canChangeUser()) GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir folder;
    // The folder and socket are opened to others only so kNobody can connect.
    ASSERT_EQ(::chmod(local(folder.path()).constData(), 0755), 0); // reachable, as a test only
    platform::SingleInstance first(folder.path());
    ASSERT_EQ(first.listen(), Listening::Yes);
    const QString socket = folder.filePath("zumbrel-instance");
    ASSERT_EQ(::chmod(local(socket).constData(), 0777), 0);
    QSignalSpy activated(&first, &platform::SingleInstance::activationRequested);
    const QByteArray path = local(socket);
    ASSERT_TRUE(test::runAsUser(test::kNobody, [&] {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // A request is the word activate, a newline and a file path; the trailing zero is not
        // sent.
        const char request[] = "activate\n/etc/shadow";
        return ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
               ::write(s, request, sizeof request - 1) > 0 && ::close(s) == 0;
    }));
    // Requests are answered in order: when this user's own has come, the other one was dropped.
    platform::SingleInstance second(folder.path());
    EXPECT_TRUE(second.activateRunning(QStringLiteral("/mine.png")));
    ASSERT_TRUE(activated.wait(2000));
    // Lets any further queued signal arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().first().toString(), QStringLiteral("/mine.png"));
    // Puts the folder back to private.
    EXPECT_EQ(::chmod(local(folder.path()).constData(), 0700), 0);
}
