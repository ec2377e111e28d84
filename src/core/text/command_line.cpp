/*
 * Rebuilds the single path of a command line from its arguments, strips surrounding quotes, and
 * tests for a ".txt" name.
 */
#include "text/command_line.h"

namespace zumbrel::text {

QString commandLineOf(const QStringList& arguments) {
    return arguments.join(u' ');
}

QString commandLinePath(const QString& commandLine) {
    // A lone "" keeps its quotes, since its size is only 2.
    if (commandLine.size() > 2 && commandLine.startsWith(u'"') && commandLine.endsWith(u'"'))
        return commandLine.mid(1, commandLine.size() - 2);
    return commandLine;
}

bool isTextFileName(const QString& path) {
    return path.right(4).compare(u".txt", Qt::CaseInsensitive) == 0;
}

} // namespace zumbrel::text
