#include "platform/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>

namespace zumbrel::platform {

namespace {
const QString kIniName = QStringLiteral("Zumbrel.ini");
const QString kManualName = QStringLiteral("Manual.txt");
// Where the system's own programs live, shared by every user.
constexpr const char* kSystemPrefixes[] = {"/usr", "/bin", "/sbin"};
} // namespace

bool isSystemFolder(const QString& programDir) {
    // /bin and /sbin are links to /usr's folders on a merged system: the real path decides.
    const QString path = QFileInfo(programDir).canonicalFilePath();
    const bool system = std::any_of(std::begin(kSystemPrefixes), std::end(kSystemPrefixes),
                                    [&path](const char* prefix) {
                                        const QLatin1String p(prefix);
                                        return path == p || path.startsWith(p + u'/');
                                    });
    // A build tree (build/bin beside CMakeCache.txt) stays portable wherever it lies.
    return system && !QFileInfo::exists(QDir(path).filePath(QStringLiteral("../CMakeCache.txt")));
}

QString iniPathFor(const QString& programDir, const QString& configDir) {
    const QDir program(programDir);
    const QFileInfo dirInfo(programDir);
    // An install under the system's prefix is every user's: the settings never go beside it,
    // not even root's (they would outlive the package and be read by every user).
    if (!isSystemFolder(programDir) &&
        (program.exists(kIniName) || (dirInfo.isDir() && dirInfo.isWritable())))
        return program.filePath(kIniName);
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(kIniName);
}

QString iniPath() {
    return iniPathFor(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QStringList manualPlacesFor(const QString& programDir, const QString& dataDir) {
    QStringList places;
    for (const QString& dir : {programDir, dataDir})
        if (!dir.isEmpty())
            places.append(QFileInfo(QDir(dir).filePath(kManualName)).absoluteFilePath());
    return places;
}

QString manualPathFor(const QString& programDir, const QString& dataDir) {
    for (const QString& place : manualPlacesFor(programDir, dataDir))
        if (QFileInfo(place).isFile()) return place;
    return QString();
}

QString dataDirFor(const QString& programDir) {
    return QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(ZUMBREL_DATA_DIR_FROM_BIN)));
}

QStringList manualPlaces() {
    const QString programDir = QCoreApplication::applicationDirPath();
    return manualPlacesFor(programDir, dataDirFor(programDir));
}

} // namespace zumbrel::platform
