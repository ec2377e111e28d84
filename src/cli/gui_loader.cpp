#include "cli/gui_loader.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QStringList>

namespace zumbrel::cli {
namespace {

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
        return QStringList{program, program + QStringLiteral("/" ZUMBREL_LIBRARY_DIR)};
    }();
    return folders;
}

struct LoadedPlugin {
    GuiServices* services = nullptr;
    QPluginLoader* loader = nullptr; // held, so a leak check sees it kept rather than lost
    QString error;
};

// Loaded once, whichever thread asks first.
const LoadedPlugin& loadedPlugin(int* argc, char** argv) {
    static const LoadedPlugin plugin = [argc, argv] {
        LoadedPlugin loaded;
        loaded.error = QStringLiteral("cannot find the program's folder");
        for (const QString& dir : pluginFolders(argc, argv)) {
            // The loader lives as long as the process: Qt Gui is never torn down while exit runs.
            auto* loader = new QPluginLoader(dir + QStringLiteral("/zumbrel-convert-gui.so"));
            loaded.services = qobject_cast<GuiServices*>(loader->instance());
            if (loaded.services) {
                loaded.loader = loader;
                return loaded;
            }
            loaded.error = loader->errorString();
            delete loader;
        }
        return loaded;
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
