// Writing a whole file through a temporary file renamed over the target.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::platform {

// Writes bytes as the file at path; on any failure the previous file stays as it was.
// A device or a pipe is written to directly; a folder is refused.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace zumbrel::platform
