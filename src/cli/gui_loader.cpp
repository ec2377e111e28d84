#include "cli/gui_loader.h"

#include "messages/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace zumbrel::cli {
namespace {

const QString kPluginName = QStringLiteral("zumbrel-convert-gui.so");

// Beside the program in the build, in the library folder once installed; never the library
// search path. Qt names the program's folder only while an application object exists, and
// drawing makes its own later, so a short-lived one answers when there is none yet.
const QStringList& pluginFolders(int* argc, char** argv) {
    static const QStringList folders = [argc, argv] {
        QString program;
        if (QCoreApplication::instance()) {
            program = QCoreApplication::applicationDirPath();
        } else {
            const QCoreApplication app(*argc, argv);
            program = QCoreApplication::applicationDirPath();
        }
        // Unknown: no folder at all rather than one relative to the root.
        if (program.isEmpty()) return QStringList();
        return QStringList{program,
                           QDir::cleanPath(program + QStringLiteral("/" ZUMBREL_LIBRARY_DIR))};
    }();
    return folders;
}

// Whoever may replace the entry at st: only root and the user running the tool are trusted.
bool trustedOwner(const struct stat& st) {
    return st.st_uid == 0 || st.st_uid == ::geteuid();
}

// Why the plugin at path (its real path, links resolved) must not run as this user, or "" when
// it may: it and every folder above it belong to root or the user, and no one else can write
// them. A folder others may write is enough when it is sticky (as /tmp): others cannot rename or
// replace what belongs to root or the user there.
QString distrust(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return msg::tool::pluginNotRegular;
    if (!trustedOwner(st)) return msg::tool::pluginOthers;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return msg::tool::pluginWritable;
    QByteArray folder = path;
    do {
        folder.truncate(qMax<qsizetype>(folder.lastIndexOf('/'), 1));
        const QString name = QFile::decodeName(folder);
        if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return msg::tool::pluginFolderOthers(name);
        if (!trustedOwner(st)) return msg::tool::pluginFolderOthers(name);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
            return msg::tool::pluginFolderWritable(name);
    } while (folder != "/");
    return {};
}

struct LoadedPlugin {
    GuiServices* services = nullptr;
    QPluginLoader* loader = nullptr; // held, so a leak check sees it kept rather than lost
    QString error;
};

// The plugin in dir, loaded; or the reason it is not (error empty: there is none in dir).
LoadedPlugin loadFrom(const QString& dir) {
    LoadedPlugin loaded;
    const QByteArray named = QFile::encodeName(dir + u'/' + kPluginName);
    char real[PATH_MAX];
    if (!::realpath(named.constData(), real)) return loaded;
    // Loaded by its real path, checked: no link on the way can change once it is checked.
    const QString path = QFile::decodeName(real);
    if (const QString why = distrust(real); !why.isEmpty()) {
        loaded.error = msg::tool::pluginRefused(path, why, msg::tool::keepPluginSafe);
        return loaded;
    }
    // The loader lives as long as the process: Qt Gui is never torn down while exit runs.
    auto* loader = new QPluginLoader(path);
    // Read from the file without running any of its code: a plugin of another build is refused
    // before it can run.
    const QString iid = loader->metaData().value(QStringLiteral("IID")).toString();
    if (iid != QStringLiteral(ZUMBREL_GUI_SERVICES_IID)) {
        loaded.error = msg::tool::pluginRefused(
            path, loader->metaData().isEmpty() ? loader->errorString() : msg::tool::pluginForeign,
            msg::tool::reinstall);
        delete loader;
        return loaded;
    }
    loaded.services = qobject_cast<GuiServices*>(loader->instance());
    if (!loaded.services) {
        loaded.error = msg::tool::pluginRefused(path, loader->errorString(), msg::tool::reinstall);
        delete loader;
        return loaded;
    }
    loaded.loader = loader;
    return loaded;
}

// Loaded once, whichever thread asks first. The first plugin found is the one used or reported:
// a broken one beside the program is not hidden by a missing one in the library folder.
const LoadedPlugin& loadedPlugin(int* argc, char** argv) {
    static const LoadedPlugin plugin = [argc, argv] {
        const QStringList& folders = pluginFolders(argc, argv);
        for (const QString& dir : folders) {
            LoadedPlugin loaded = loadFrom(dir);
            if (loaded.services || !loaded.error.isEmpty()) return loaded;
        }
        LoadedPlugin missing;
        missing.error = msg::tool::pluginMissing(kPluginName, folders);
        return missing;
    }();
    return plugin;
}

} // namespace

void findPluginFolder(int* argc, char** argv) {
    pluginFolders(argc, argv);
}

GuiServices* guiServices(int* argc, char** argv, QString* error) {
    const LoadedPlugin& plugin = loadedPlugin(argc, argv);
    if (!plugin.services && error) *error = plugin.error;
    return plugin.services;
}

GuiServices* drawingServices(int* argc, char** argv, QString* error) {
    GuiServices* services = guiServices(argc, argv, error);
    if (services) services->startDrawing(argc, argv);
    return services;
}

} // namespace zumbrel::cli
