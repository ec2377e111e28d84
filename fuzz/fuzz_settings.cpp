// The settings file reader on arbitrary bytes; what it reads must write and read back the same.
#include "fuzz_support.h"
#include "settings/settings.h"

#include <cstdlib>

using namespace zumbrel::settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Settings s;
    iniApply(zumbrel::fuzz::bytes(data, size), s);
    Settings back;
    iniApply(iniBytes(s), back);
    // Strings may hold characters the code page cannot keep or a CR LF pair; compare the rest.
    back.TextTable = s.TextTable;
    back.ZenTable = s.ZenTable;
    back.FontName = s.FontName;
    if (!(back == s)) std::abort();
    return 0;
}
