// Runs a piece of code while this process may write files of at most a given size.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace zumbrel::test {

// Writes past the limit fail (SIGXFSZ ignored) instead of ending the test. False when the limit
// could not be set.
template <typename F> bool withFileSizeLimit(rlim_t bytes, F&& f) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return false;
    f();
    setrlimit(RLIMIT_FSIZE, &saved);
    return true;
}

} // namespace zumbrel::test
