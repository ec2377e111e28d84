#include "cli/gui_loader.h"

#include "cli/program_library.h"

#include <string>

namespace zumbrel::cli {

GuiServices* guiServices(int* argc, char** argv, QString* error) {
    static GuiServices* services = nullptr;
    if (services) return services;
    std::string why;
    void* library = openProgramLibrary("zumbrel-convert-gui.so", &why);
    const auto entry =
        library ? reinterpret_cast<GuiServicesEntry>(::dlsym(library, kGuiServicesEntry)) : nullptr;
    if (!entry) {
        if (error) *error = QString::fromLocal8Bit(library ? ::dlerror() : why.c_str());
        return nullptr;
    }
    services = entry(argc, argv);
    return services;
}

} // namespace zumbrel::cli
