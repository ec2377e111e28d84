#include "platform/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zumbrel::platform {

namespace {
const QString kIniName = QStringLiteral("Zumbrel.ini");
const QString kManualName = QStringLiteral("Manual.txt");
} // namespace

QString iniPathFor(const QString& programDir, const QString& configDir) {
    const QDir program(programDir);
    const QFileInfo dirInfo(programDir);
    if (program.exists(kIniName) || (dirInfo.isDir() && dirInfo.isWritable()))
        return program.filePath(kIniName);
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(kIniName);
}

QString iniPath() {
    return iniPathFor(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString manualPathFor(const QString& programDir, const QString& dataDir) {
    for (const QString& dir : {programDir, dataDir}) {
        if (dir.isEmpty()) continue;
        const QFileInfo f(QDir(dir).filePath(kManualName));
        if (f.isFile()) return f.absoluteFilePath();
    }
    return QString();
}

QString dataDirFor(const QString& programDir) {
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(ZUMBREL_DATA_DIR_FROM_BIN)));
}

QString manualPath() {
    const QString programDir = QCoreApplication::applicationDirPath();
    return manualPathFor(programDir, dataDirFor(programDir));
}

} // namespace zumbrel::platform
