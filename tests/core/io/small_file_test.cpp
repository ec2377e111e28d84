/*
 * Checks io::readSmallFile with an eight-byte limit against each kind of path: regular files at,
 * under and over the limit, missing paths, a path through a file, a FIFO, a link to /dev/zero and
 * a folder. Only regular files within the limit come back as Read with their bytes; each other
 * case gives Missing or Unusable with no bytes.
 */
#include "io/small_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zumbrel;

TEST(SmallFile, OnlyARegularFileUpToTheLimitIsRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, so the bytes are on disk before any case is read.
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder")));

    // The limit is the length of "12345678", so that file is read exactly and the nine-byte file
    // is one over.
    const qint64 limit = 8;
    struct Case {
        QString path;
        io::SmallFile::Status status;
        QByteArray bytes;
    } cases[] = {
        {file("limit", "12345678"), io::SmallFile::Read, "12345678"},
        {file("empty", ""), io::SmallFile::Read, ""},
        {file("over", "123456789"), io::SmallFile::Unusable, {}},
        {dir.filePath("none"), io::SmallFile::Missing, {}},
        {dir.filePath("limit/below"), io::SmallFile::Missing, {}}, // a file is no folder
        {fifo, io::SmallFile::Unusable, {}},                       // at once, nobody writes it
        {zero, io::SmallFile::Unusable, {}},                       // no size, and no end
        {dir.filePath("folder"), io::SmallFile::Unusable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const io::SmallFile got = io::readSmallFile(c.path, limit);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.bytes, c.bytes);
    }
}
