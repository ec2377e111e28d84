// Reading a small file whole: only a regular file, never blocking on a pipe or a device.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::io {

struct SmallFile {
    enum Status { Read, Missing, Unusable };
    Status status = Missing;
    QByteArray bytes; // when Read
};

// The bytes of the file at path when it is a regular file of at most maxSize bytes, judged on
// the open file itself (a link to /dev/zero has no size but never ends); Missing when there is
// no such file; Unusable for anything else, a file that grows past maxSize while read included.
SmallFile readSmallFile(const QString& path, qint64 maxSize);

} // namespace zumbrel::io
