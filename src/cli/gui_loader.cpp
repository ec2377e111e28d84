#include "cli/gui_loader.h"

#include <dlfcn.h>
#include <unistd.h>

namespace zumbrel::cli {
namespace {

// The folder of the running program, from the kernel: no search of PATH, no current folder.
QByteArray programFolder() {
    QByteArray exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), size_t(exe.size()));
    if (n <= 0 || n >= exe.size()) return {};
    exe.truncate(n);
    return exe.left(exe.lastIndexOf('/'));
}

} // namespace

GuiServices* guiServices(int* argc, char** argv, QString* error) {
    static GuiServices* services = nullptr;
    if (services) return services;
    // Beside the program in the build, in the library folder once installed; only ever these two
    // places, never the library search path.
    const QByteArray folder = programFolder();
    QString lastError = QStringLiteral("no program folder");
    for (const char* relative : {"", ZUMBREL_GUI_LIBRARY_DIR}) {
        if (folder.isEmpty()) break;
        QByteArray dir = folder;
        if (*relative) dir += '/' + QByteArray(relative);
        const QByteArray file = dir + '/' + kGuiLibraryName + ".so";
        // Stays loaded for the rest of the process.
        void* library = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            lastError = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        const auto entry = reinterpret_cast<GuiServicesEntry>(::dlsym(library, kGuiServicesEntry));
        if (!entry) {
            lastError = QString::fromLocal8Bit(::dlerror());
            continue;
        }
        services = entry(argc, argv);
        return services;
    }
    if (error) *error = lastError;
    return nullptr;
}

} // namespace zumbrel::cli
