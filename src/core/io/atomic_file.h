// Writing a whole file through a temporary file renamed over the target.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::io {

// What to do when the target's folder takes no temporary file but the file itself is writable.
enum class ReadOnlyFolder { Fail, WriteInPlace };

// Writes bytes as the file at path; on any failure the previous file stays as it was.
// A device or a pipe is written to directly; a folder is refused. A symbolic link is never
// replaced: the file it leads to is, unless the link may not be followed (one of another user's
// in a folder others can write or in a folder of theirs), and then nothing is written.
bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         ReadOnlyFolder readOnlyFolder = ReadOnlyFolder::Fail);

// The same guarantee and the same link rule for a file written in pieces, named by its bytes as
// given: the pieces go to a temporary file beside the target, renamed over it by commit().
// Destroyed without commit(), it leaves no temporary file and the old file as it was.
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
    int m_pending = -1; // the temporary file's place among those a signal removes
    int m_errno = 0;
};

// Removes the temporary files of the writes under way, in any thread; safe in a signal handler,
// so that a program ended by a signal leaves none behind.
void removePendingTempFiles();

} // namespace zumbrel::io
