// Finding zumbrel-convert's own libraries: beside the program in the build, in the library folder
// once installed; only ever these two places, never the library search path. No Qt here.
#pragma once

#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace zumbrel::cli {

// Loads lib (a file name such as "zumbrel-convert-gui.so"); nullptr with the reason in *error.
inline void* openProgramLibrary(const char* lib, std::string* error) {
    // The program's folder, from the kernel: no search of PATH, no current folder.
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        if (error) *error = "cannot find the program's folder";
        return nullptr;
    }
    std::string folder(exe, size_t(n));
    folder.resize(folder.rfind('/'));
    for (const char* relative : {"", ZUMBREL_LIBRARY_DIR}) {
        const std::string file = folder + (*relative ? "/" : "") + relative + '/' + lib;
        // Stays loaded for the rest of the process.
        if (void* library = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL)) return library;
        if (error) *error = ::dlerror();
    }
    return nullptr;
}

} // namespace zumbrel::cli
