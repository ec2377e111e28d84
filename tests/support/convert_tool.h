// Runs the built zumbrel-convert with arguments and collects what it gave back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zumbrel::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// The tool's standard output follows the locale's character set; these runs are pinned to a
// locale without UTF-8 (Shift-JIS, as the text view saves) unless a test names another.
inline constexpr char kToolLocale[] = "C";

// This process's environment with the tool's locale.
inline QProcessEnvironment toolEnvironment(const char* locale = kToolLocale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    return env;
}

inline ToolRun runConvertTool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(toolEnvironment());
    p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
    EXPECT_TRUE(p.waitForFinished(120000)) << args.join(u' ').toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// Where the tool's standard output goes in a raw run.
enum class ToolStdout {
    Captured,
    Closed,       // descriptor 1 closed before the tool starts
    Full,         // /dev/full: every write fails with "no space left"
    ReaderClosed, // a pipe whose reader has gone
};

// Runs the tool with arguments as bytes (names that are not valid text reach it unchanged) and
// the given standard input, standard output as asked.
inline ToolRun runConvertToolRaw(const QList<QByteArray>& args,
                                 ToolStdout out = ToolStdout::Captured,
                                 const QByteArray& input = {}) {
    const auto memFile = [](const char* name) { return ::memfd_create(name, MFD_CLOEXEC); };
    const int in = memFile("in"), captured = memFile("out"), err = memFile("err");
    EXPECT_EQ(::write(in, input.constData(), size_t(input.size())), input.size());
    ::lseek(in, 0, SEEK_SET);
    int pipeFds[2] = {-1, -1};
    if (out == ToolStdout::ReaderClosed) {
        EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ::close(pipeFds[0]);
    }
    const int full = out == ToolStdout::Full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    QByteArray program = ZUMBREL_BIN_DIR "/zumbrel-convert";
    std::vector<char*> argv{program.data()};
    QList<QByteArray> owned = args;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LC_ALL", kToolLocale, 1);
        ::dup2(in, 0);
        ::dup2(err, 2);
        switch (out) {
        case ToolStdout::Captured:
            ::dup2(captured, 1);
            break;
        case ToolStdout::Closed:
            ::close(1);
            break;
        case ToolStdout::Full:
            ::dup2(full, 1);
            break;
        case ToolStdout::ReaderClosed:
            ::dup2(pipeFds[1], 1);
            break;
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (int fd : {in, pipeFds[1], full})
        if (fd >= 0) ::close(fd);
    const auto readAll = [](int fd) {
        QByteArray bytes(int(::lseek(fd, 0, SEEK_END)), '\0');
        EXPECT_EQ(::pread(fd, bytes.data(), size_t(bytes.size()), 0), bytes.size());
        ::close(fd);
        return bytes;
    };
    ToolRun r;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(captured);
    r.err = QString::fromUtf8(readAll(err));
    return r;
}

} // namespace zumbrel::test
