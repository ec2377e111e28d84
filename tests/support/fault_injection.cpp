/*
 * Defines open64, write, read, pread64, rename, renameat2 and linkat with C linkage so that calls
 * reach these first; each either fails with a chosen errno or forwards to the next definition
 * found through dlsym(RTLD_NEXT). A FaultScope arms one step and a folder prefix, and open64
 * records the descriptors it opens for writing under that prefix so that a later write on them
 * fails with ENOSPC. An InterruptScope names one descriptor whose reads and writes alternate
 * between EINTR and short transfers. Counters are atomics; the folder string and descriptor set
 * are guarded by g_mutex.
 */
#include "support/fault_injection.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Zero, FaultStep::None, means disarmed: inFolder then matches no path and armed matches no step.
std::atomic<int> g_step{0};
std::atomic<int> g_failures{0};
std::mutex g_mutex;
std::string g_folder;
std::set<int> g_fds;

// A plain prefix comparison of the path text as given to the call.
bool inFolder(const char* path) {
    if (g_step.load() == 0 || path == nullptr) return false;
    std::lock_guard lock(g_mutex);
    return std::strncmp(path, g_folder.c_str(), g_folder.size()) == 0;
}

bool armed(zumbrel::test::FaultStep step) {
    return g_step.load() == int(step);
}

// Each wrapper keeps the result in a function-local static, so the lookup happens once per
// wrapper.
template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int fail(int err) {
    ++g_failures;
    errno = err;
    return -1;
}

std::atomic<int> g_interruptFd{-1};
std::atomic<std::size_t> g_most{0};
std::atomic<bool> g_interruptNext{true};
std::atomic<int> g_interruptions{0};

// True when this call on fd is to fail with EINTR; otherwise n is cut to what it may move.
bool interrupted(int fd, std::size_t& n) {
    if (fd < 0 || fd != g_interruptFd.load()) return false;
    // The flag flips on every call, so with most = 3 and n = 10 the first call fails with EINTR,
    // the second moves at most 3 bytes, the third fails again, and so on.
    if (g_interruptNext.exchange(false)) {
        ++g_interruptions;
        errno = EINTR;
        return true;
    }
    g_interruptNext = true;
    n = std::min(n, g_most.load());
    return false;
}

} // namespace

namespace zumbrel::test {

FaultScope::FaultScope(FaultStep step, const QString& folder) {
    {
        std::lock_guard lock(g_mutex);
        g_folder = folder.toStdString();
        // Clearing drops descriptors from an earlier scope, whose numbers may since have been
        // reused.
        g_fds.clear();
    }
    g_failures = 0;
    // The step is stored last, so armed only turns true once the folder and the descriptor set are
    // ready.
    g_step = int(step);
}

FaultScope::~FaultScope() {
    // Only disarms; the recorded descriptors stay until the next scope clears them.
    g_step = 0;
}

int FaultScope::failures() {
    return g_failures.load();
}

InterruptScope::InterruptScope(int fd, std::size_t most) {
    g_most = most;
    g_interruptNext = true;
    g_interruptions = 0;
    // The descriptor is stored last, so interrupted only matches it after the limit and the toggle
    // are reset.
    g_interruptFd = fd;
}

InterruptScope::~InterruptScope() {
    g_interruptFd = -1;
}

int InterruptScope::interruptions() {
    return g_interruptions.load();
}

} // namespace zumbrel::test

using zumbrel::test::FaultStep;

// The mode argument exists only with O_CREAT or O_TMPFILE, so it is read only then. A creating
// open counts as writing even with O_RDONLY.
extern "C" int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    const bool watched = inFolder(path);
    const bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TMPFILE));
    if (watched && writing && armed(FaultStep::Create)) return fail(EACCES);
    if (watched && !writing && armed(FaultStep::Read)) return fail(EACCES);
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    const int fd = next(path, flags, mode);
    // Only successful writable opens inside the folder are recorded, for the Write step.
    if (fd >= 0 && watched && writing) {
        std::lock_guard lock(g_mutex);
        g_fds.insert(fd);
    }
    return fd;
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    // The interruption check comes first, so it applies whether or not a fault step is armed.
    if (interrupted(fd, n)) return -1;
    if (armed(FaultStep::Write)) {
        std::lock_guard lock(g_mutex);
        if (g_fds.count(fd)) {
            ++g_failures;
            errno = ENOSPC;
            return -1;
        }
    }
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, buf, n);
}

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    if (interrupted(fd, n)) return -1;
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    return next(fd, buf, n);
}

extern "C" ssize_t pread64(int fd, void* buf, size_t n, off64_t offset) {
    if (interrupted(fd, n)) return -1;
    static auto next = real<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return next(fd, buf, n, offset);
}

extern "C" int rename(const char* from, const char* to) {
    // Judged by the destination path only; linkat is treated the same, since it also places a file
    // at its destination.
    if (armed(FaultStep::Rename) && inFolder(to)) return fail(EIO);
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

extern "C" int renameat2(int olddir, const char* from, int newdir, const char* to,
                         unsigned int flags) {
    if (armed(FaultStep::Rename) && inFolder(to)) return fail(EIO);
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(olddir, from, newdir, to, flags);
}

extern "C" int linkat(int olddir, const char* from, int newdir, const char* to, int flags) {
    if (armed(FaultStep::Rename) && inFolder(to)) return fail(EIO);
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(olddir, from, newdir, to, flags);
}
