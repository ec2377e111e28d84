// Makes file creation, writing or renaming fail inside one folder, by interposing the C library
// calls that Qt's file classes make, so tests drive the real write paths into each failure.
#pragma once

#include <QString>

namespace zumbrel::test {

enum class FaultStep { None, Create, Write, Rename };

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

} // namespace zumbrel::test
