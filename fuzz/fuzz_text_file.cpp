// Reading a text file: the binary test and the code page decoding on arbitrary bytes, and the
// text saved back.
#include "engine/code_page.h"
#include "fuzz_support.h"
#include "text/text_file_rules.h"

#include <cstdlib>

using namespace zumbrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw = fuzz::bytes(data, size);
    const bool binary = text::looksBinary(raw);
    if (!binary && raw.contains('\0')) std::abort(); // a NUL byte always counts as binary
    const QString text = engine::fromCodePage(raw);
    const QByteArray saved = engine::toCodePage(text);
    // Valid text comes back as the same text (duplicate codes may change to their twins).
    if (!text.contains(QChar(0xFFFD)) && engine::fromCodePage(saved) != text) std::abort();
    return 0;
}
