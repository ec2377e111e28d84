/*
 * Checks io::writeFileAtomically on paths that are not plain files. A write to /dev/null, or to a
 * link to it, succeeds and leaves the link as a link; a dangling link or a link to a folder fails.
 */
#include "io/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zumbrel;

TEST(AtomicFile, ADeviceOrALinkToOneIsWrittenDirectly) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    for (const QString& p : {QStringLiteral("/dev/null"), path("null")}) {
        SCOPED_TRACE(p.toStdString());
        if (p != "/dev/null") {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), p));
        }
        EXPECT_TRUE(io::writeFileAtomically(p, "bytes"));
    }
    // Had the write swapped a new file in at this path, the link would now be a regular file.
    EXPECT_TRUE(QFileInfo(path("null")).isSymLink());
    // A link to nothing creates nothing, and a folder is no file.
    ASSERT_TRUE(QFile::link(path("nowhere.txt"), path("dangling.txt")));
    EXPECT_FALSE(io::writeFileAtomically(path("dangling.txt"), "bytes"));
    // The failed write must not follow the dangling link and create its target.
    EXPECT_FALSE(QFile::exists(path("nowhere.txt")));
    ASSERT_TRUE(QFile::link(dir.path(), path("folder")));
    EXPECT_FALSE(io::writeFileAtomically(path("folder"), "bytes"));
}
