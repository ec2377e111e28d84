// Runs a piece of code as another user in a child process, for the cases where file ownership
// matters (root, which the suite runs as, is not held back by file modes).
#pragma once

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zumbrel::test {

// Two users no one logs in as.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 65533;

inline bool canChangeUser() {
    return ::geteuid() == 0;
}

// Runs f (returning true for success) in a child process as uid; true when it succeeded. The
// child makes only plain system calls and those f makes.
template <typename F> bool runAsUser(uid_t uid, F&& f) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const bool ok =
            ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0 && f();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zumbrel::test
