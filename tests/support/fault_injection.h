// Makes file creation, writing or renaming fail inside one folder, or interrupts the reads and
// writes on a descriptor, by interposing the C library calls that Qt's file classes and the
// program make, so tests drive the real paths into each failure.
#pragma once

#include <QString>

#include <cstddef>

namespace zumbrel::test {

// Read: opening an existing file for reading is refused, as for a file without read permission.
enum class FaultStep { None, Create, Write, Rename, Read };

// While alive, every operation of the step on files inside folder fails.
class FaultScope {
public:
    FaultScope(FaultStep step, const QString& folder);
    ~FaultScope();
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

    // How many operations were made to fail.
    static int failures();
};

// While alive, the reads and writes on one descriptor go as a signal and a slow device make
// them: every other call fails with EINTR before moving anything, the others move at most
// `most` bytes.
class InterruptScope {
public:
    InterruptScope(int fd, std::size_t most);
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // How many calls were interrupted.
    static int interruptions();
};

} // namespace zumbrel::test
