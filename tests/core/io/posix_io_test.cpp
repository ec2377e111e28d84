#include "io/posix_io.h"
#include "support/fault_injection.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zumbrel;
using test::InterruptScope;

namespace {

const QByteArray kBytes = "0123456789abcdefghij";

// A seekable descriptor holding bytes, offset at its start.
int fileWith(const QByteArray& bytes) {
    const int fd = ::memfd_create("posix_io_test", MFD_CLOEXEC);
    if (fd >= 0 && (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() ||
                    ::lseek(fd, 0, SEEK_SET) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray contents(int fd) {
    QByteArray all(4096, '\0');
    const ssize_t n = ::pread(fd, all.data(), size_t(all.size()), 0);
    all.truncate(n < 0 ? 0 : n);
    return all;
}

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            r = fds[0];
            w = fds[1];
        }
    }
    ~Pipe() {
        ::close(r);
        ::close(w);
    }
};

} // namespace

TEST(PosixIo, ReadsGoOnThroughInterruptionsAndShortCountsUntilTheEnd) {
    struct Case {
        std::size_t most, offset, ask;
        QByteArray expected;
    };
    const Case cases[] = {
        {1, 0, 20, kBytes},          // exactly the file, a byte a call
        {3, 0, 64, kBytes},          // more than there is: the whole file, no error
        {7, 0, 5, kBytes.left(5)},   // less than there is: just that
        {3, 15, 64, kBytes.mid(15)}, // from an offset to the end
        {2, 4, 6, kBytes.mid(4, 6)}, // from an offset, within the file
        {100, 20, 8, QByteArray()},  // at the end: nothing, no error
    };
    for (const bool at : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << at << " most " << c.most << " offset "
                                            << c.offset << " ask " << c.ask);
            const int fd = fileWith(kBytes);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::lseek(fd, off_t(c.offset), SEEK_SET), off_t(c.offset));
            QByteArray into(qsizetype(c.ask), '-');
            io::Transfer t;
            {
                InterruptScope interrupt(fd, c.most);
                t = at ? io::readAllAt(fd, into.data(), c.ask, qint64(c.offset))
                       : io::readAll(fd, into.data(), c.ask);
                EXPECT_GT(InterruptScope::interruptions(), 0);
            }
            EXPECT_EQ(t.error, 0);
            EXPECT_EQ(into.left(qsizetype(t.bytes)), c.expected);
            // A read at an offset leaves the descriptor's own where it was.
            EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), off_t(at ? c.offset : c.offset + t.bytes));
            ::close(fd);
        }
    }
}

TEST(PosixIo, AFailedReadKeepsWhatCameBeforeAndItsErrno) {
    // A non-blocking pipe with five bytes: those come in, then EAGAIN, which is not waited out.
    Pipe p;
    ASSERT_EQ(::write(p.w, "abcde", 5), 5);
    char into[16] = {};
    errno = 0;
    io::Transfer t = io::readAll(p.r, into, sizeof into);
    EXPECT_EQ(t.bytes, 5u);
    EXPECT_EQ(QByteArray(into, 5), "abcde");
    EXPECT_EQ(t.error, EAGAIN);
    EXPECT_EQ(errno, EAGAIN);

    // Reading the write end.
    t = io::readAll(p.w, into, sizeof into);
    EXPECT_EQ(t.bytes, 0u);
    EXPECT_EQ(t.error, EBADF);
    EXPECT_EQ(errno, EBADF);
}

TEST(PosixIo, WritesGoOnThroughInterruptionsAndShortWrites) {
    const int fd = fileWith({});
    ASSERT_GE(fd, 0);
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char('a' + i % 26);
    {
        InterruptScope interrupt(fd, 7);
        EXPECT_TRUE(io::writeAll(fd, bytes));
        EXPECT_GT(InterruptScope::interruptions(), 0);
    }
    EXPECT_EQ(contents(fd), bytes);
    EXPECT_TRUE(io::writeAll(fd, QByteArray()));
    EXPECT_EQ(contents(fd), bytes);
    ::close(fd);
}

TEST(PosixIo, AFailedWriteLeavesItsErrnoForTheMessage) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    errno = 0;
    EXPECT_FALSE(io::writeAll(full, "text"));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);

    // A full non-blocking pipe: the write stops at EAGAIN instead of waiting.
    Pipe p;
    errno = 0;
    EXPECT_FALSE(io::writeAll(p.w, QByteArray(1 << 20, 'x')));
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_FALSE(io::writeAll(p.r, "x"));
    EXPECT_EQ(errno, EBADF);
}

TEST(PosixIo, OpeningGoesWhereTheFaultTestsReachIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("made")));
    const mode_t oldMask = ::umask(022);
    const int made = io::openFile(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    ::umask(oldMask);
    ASSERT_GE(made, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(made, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::close(made);

    test::FaultScope noRead(test::FaultStep::Read, dir.path());
    errno = 0;
    EXPECT_EQ(io::openFile(path.constData(), O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(test::FaultScope::failures(), 1);
}
