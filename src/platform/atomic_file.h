// Writing a whole file through a temporary file renamed over the target.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::platform {

// What to do when the target's folder takes no temporary file but the file itself is writable.
enum class ReadOnlyFolder { Fail, WriteInPlace };

// Writes bytes as the file at path; on any failure the previous file stays as it was.
// A device or a pipe is written to directly; a folder is refused. A symbolic link is never
// replaced: the file it leads to is, unless the link may not be followed (one planted by another
// user in a shared sticky folder such as /tmp), and then nothing is written.
bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         ReadOnlyFolder readOnlyFolder = ReadOnlyFolder::Fail);

} // namespace zumbrel::platform
