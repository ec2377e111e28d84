#include "cli/gui_loader.h"

#include <QFileInfo>
#include <QPluginLoader>

namespace zumbrel::cli {
namespace {

// The running program's folder, as the kernel names it: no search of PATH or the current folder.
QString programFolder() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
}

} // namespace

GuiServices* guiServices(int* argc, char** argv, QString* error) {
    static GuiServices* services = nullptr;
    if (services) return services;
    // Beside the program in the build, in the library folder once installed; never the library
    // search path.
    const QString folder = programFolder();
    for (const QString& dir : {folder, folder + QStringLiteral("/" ZUMBREL_LIBRARY_DIR)}) {
        // The loader lives as long as the process: Qt Gui is never torn down while exit runs.
        auto* loader = new QPluginLoader(dir + QStringLiteral("/zumbrel-convert-gui.so"));
        services = qobject_cast<GuiServices*>(loader->instance());
        if (services) {
            services->start(argc, argv);
            return services;
        }
        if (error) *error = loader->errorString();
        delete loader;
    }
    return nullptr;
}

} // namespace zumbrel::cli
