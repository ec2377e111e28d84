// zumbrel-convert's standard descriptors: checked at start and written whole.
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace zumbrel::cli {

// Writes all of the bytes to a descriptor; false on any failure (errno tells which).
inline bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

// Prints --help or --version: a full device or a closed output is a failure with a message.
inline int printOrFail(std::string_view text, bool stdoutOpen) {
    if (stdoutOpen && writeAll(STDOUT_FILENO, text)) return 0;
    const char* why = stdoutOpen ? std::strerror(errno) : "it is closed";
    writeAll(STDERR_FILENO, "zumbrel-convert: cannot write to standard output: ");
    writeAll(STDERR_FILENO, why);
    writeAll(STDERR_FILENO, "\n");
    return 1;
}

// Descriptors 0 to 2 that were closed get /dev/null, so no file opened later takes their place
// and receives the text. Returns whether standard output was open.
inline bool holdStandardDescriptors() {
    bool stdoutOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) stdoutOpen = false;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return stdoutOpen;
}

} // namespace zumbrel::cli
