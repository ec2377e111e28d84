// zumbrel-convert: answers --help and --version itself, without loading Qt, and hands everything
// else to the program proper in zumbrel-convert-main.so.
#include "cli/program_library.h"
#include "cli/standard_streams.h"

#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace zumbrel::cli;
    const bool stdoutOpen = holdStandardDescriptors();
    // The whole command line is the one option: the parser could give nothing else.
    if (argc == 2 && std::string_view(argv[1]) == "--version")
        return printOrFail(kVersionLine, stdoutOpen);
    if (argc == 2 && std::string_view(argv[1]) == "--help") return printOrFail(kUsage, stdoutOpen);
    std::string error;
    void* program = openProgramLibrary("zumbrel-convert-main.so", &error);
    using Entry = int (*)(int, char**, bool);
    const auto entry =
        program ? reinterpret_cast<Entry>(::dlsym(program, "zumbrel_convert_main")) : nullptr;
    if (!entry) {
        writeAll(STDERR_FILENO,
                 "zumbrel-convert: " + (program ? std::string(::dlerror()) : error) + "\n");
        return 1;
    }
    return entry(argc, argv, stdoutOpen);
}
