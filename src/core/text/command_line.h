// The file named on the command line: the whole line is one path, optionally in double quotes.
#pragma once

#include <QString>
#include <QStringList>

namespace zumbrel::text {

// The arguments joined by blanks: a path with blanks needs no quotes.
QString commandLineOf(const QStringList& arguments);

// The path of a command line: the quotes around it removed when it is longer than 2 characters
// and both begins and ends with one.
QString commandLinePath(const QString& commandLine);

// Files whose names end in ".txt" (any letter case) open in the text view, not as a picture.
bool isTextFileName(const QString& path);

} // namespace zumbrel::text
