// Runs the built zumbrel-convert with arguments and collects what it gave back.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace zumbrel::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline ToolRun runConvertTool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), args);
    EXPECT_TRUE(p.waitForFinished(120000)) << args.join(u' ').toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace zumbrel::test
