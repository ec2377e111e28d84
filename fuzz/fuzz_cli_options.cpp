// The command-line tool's argument parsing on arbitrary argument lists (split at NUL bytes).
#include "cli/options.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw = zumbrel::fuzz::bytes(data, size);
    const QList<QByteArray> args = raw.split('\0');
    const zumbrel::Outcome<zumbrel::cli::Options> r = zumbrel::cli::parseOptions(args);
    if (!r) return 0;
    const zumbrel::cli::Options& o = *r;
    if (o.tone && o.tone->lo > 32767) std::abort();
    if (o.help || o.version) return 0;
    // Every picture is one of the arguments, byte for byte; a single output takes one picture.
    if (o.pictures.isEmpty() || (!o.output.isEmpty() && o.pictures.size() != 1)) std::abort();
    for (const QByteArray& picture : o.pictures)
        if (!args.contains(picture)) std::abort();
    return 0;
}
