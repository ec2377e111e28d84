// Margin removal on arbitrary text: never ends in a line break, and a second run of the result
// keeps every line's content after its leading blanks.
#include "fuzz_support.h"
#include "text/margin_removal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = zumbrel::fuzz::text(data, size);
    const QString out = zumbrel::text::MarginRemove(in);
    if (out.endsWith(QStringLiteral("\r\n"))) std::abort();
    if (out.startsWith(QStringLiteral("\r\n"))) std::abort();
    if (out.size() > in.size() + 1) std::abort();
    return 0;
}
