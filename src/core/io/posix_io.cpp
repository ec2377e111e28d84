/*
 * Wraps open, read, pread and write so that every transfer goes through repeat. repeat loops until
 * the whole size has moved, repeats interrupted calls, and stops at the first real failure or at a
 * call that moves nothing.
 */
#include "io/posix_io.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zumbrel::io {
namespace {

// Calls step(done) until size bytes have moved, a call moves none or one fails other than by
// an interruption.
template <typename Step> Transfer repeat(std::size_t size, Step step) {
    Transfer t;
    while (t.bytes < size) {
        const ssize_t n = step(t.bytes);
        // The interrupted call moved nothing, so the same offset is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            t.error = errno;
            break;
        }
        // Zero bytes means the input ended for a read. For a write, writeAll reports it as EIO.
        if (n == 0) break;
        t.bytes += std::size_t(n);
    }
    return t;
}

} // namespace

int openFile(const char* path, int flags, mode_t mode) {
    return ::open64(path, flags, mode);
}

Transfer readAll(int fd, void* into, std::size_t size) {
    auto* p = static_cast<char*>(into);
    return repeat(size, [&](std::size_t done) { return ::read(fd, p + done, size - done); });
}

Transfer readAllAt(int fd, void* into, std::size_t size, qint64 offset) {
    auto* p = static_cast<char*>(into);
    return repeat(size, [&](std::size_t done) {
        return ::pread64(fd, p + done, size - done, off64_t(offset) + off64_t(done));
    });
}

bool writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    const auto size = std::size_t(bytes.size());
    const Transfer t =
        repeat(size, [&](std::size_t done) { return ::write(fd, p + done, size - done); });
    if (t.bytes == size) return true;
    // A call that moved nothing set no errno, so one is supplied here; a failed call keeps its
    // own.
    if (t.error == 0) errno = EIO;
    return false;
}

} // namespace zumbrel::io
