// Writing a whole file through a temporary file renamed over the target.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::platform {

// Writes bytes as the file at path; on any failure the previous file stays as it was.
// A device or a pipe is written to directly; a folder is refused.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace zumbrel::platform

namespace zumbrel::platform {

// The same guarantee for a file written in pieces, named by its bytes as given: the pieces go
// to a temporary file beside the target, renamed over it by commit(). A device or a pipe is
// written to directly; a folder is refused. Destroyed without commit(), it leaves no temporary
// file and the old file as it was.
class FileWriter {
public:
    explicit FileWriter(QByteArray nativePath);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool commit();
    // errno of the first failure, 0 when none.
    int error() const { return m_errno; }

private:
    bool fail();
    QByteArray m_path, m_target, m_temp;
    int m_fd = -1;
    int m_errno = 0;
};

} // namespace zumbrel::platform
