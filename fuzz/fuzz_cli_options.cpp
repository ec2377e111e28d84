// The command-line tool's argument parsing on arbitrary argument lists (split at NUL bytes).
#include "cli/options.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw = zumbrel::fuzz::bytes(data, size);
    const zumbrel::cli::ParseResult r = zumbrel::cli::parseOptions(raw.split('\0'));
    if (r.error.isEmpty() && r.options.tone && r.options.tone->lo > 32767) std::abort();
    return 0;
}
