#include "cli/gui_loader.h"

#include <QFileInfo>
#include <QPluginLoader>

namespace zumbrel::cli {
namespace {

// The running program's folder, as the kernel names it: no search of PATH or the current folder.
QString programFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
}

struct LoadedPlugin {
    GuiServices* services = nullptr;
    QString error;
};

// Loaded once, whichever thread asks first.
const LoadedPlugin& loadedPlugin() {
    static const LoadedPlugin plugin = [] {
        LoadedPlugin loaded;
        // Beside the program in the build, in the library folder once installed; never the
        // library search path.
        const QString folder = programFolder();
        for (const QString& dir : {folder, folder + QStringLiteral("/" ZUMBREL_LIBRARY_DIR)}) {
            // The loader lives as long as the process: Qt Gui is never torn down while exit runs.
            auto* loader = new QPluginLoader(dir + QStringLiteral("/zumbrel-convert-gui.so"));
            loaded.services = qobject_cast<GuiServices*>(loader->instance());
            if (loaded.services) return loaded;
            loaded.error = loader->errorString();
            delete loader;
        }
        return loaded;
    }();
    return plugin;
}

} // namespace

GuiServices* guiServices(QString* error) {
    const LoadedPlugin& plugin = loadedPlugin();
    if (!plugin.services && error) *error = plugin.error;
    return plugin.services;
}

GuiServices* drawingServices(int* argc, char** argv, QString* error) {
    GuiServices* services = guiServices(error);
    if (services) services->startDrawing(argc, argv);
    return services;
}

} // namespace zumbrel::cli
