// zumbrel-convert's standard descriptors: checked at start and written whole.
#pragma once

#include "io/posix_io.h"
#include "messages/messages.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace zumbrel::cli {

// Why a write to standard output failed: errno's reason, or that it was closed at start.
inline QByteArray stdoutWriteFailure(bool stdoutOpen) {
    return msg::tool::stdoutWriteFailed(stdoutOpen ? QByteArray(std::strerror(errno))
                                                   : msg::tool::closedReason.toUtf8());
}

// Prints --help or --version: a full device or a closed output is a failure with a message.
inline int printOrFail(std::string_view text, bool stdoutOpen) {
    if (stdoutOpen && io::writeAll(STDOUT_FILENO, text)) return 0;
    io::writeAll(STDERR_FILENO, stdoutWriteFailure(stdoutOpen) + '\n');
    return 1;
}

// Descriptors 0 to 2 that were closed get /dev/null, so no file opened later takes their place
// and receives the text. Returns whether standard output was open.
inline bool holdStandardDescriptors() {
    bool stdoutOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) stdoutOpen = false;
        const int null = io::openFile("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return stdoutOpen;
}

} // namespace zumbrel::cli
