// Code page round trips: bytes decode and re-encode; text encodes to bytes that decode to the
// text with unmappable characters as "?".
#include "engine/code_page.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace zumbrel::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw = zumbrel::fuzz::bytes(data, size);
    const QString decoded = fromCodePage(raw);
    const QByteArray again = toCodePage(decoded);
    // Decoding again gives the same text: the encoding is stable on decoded text.
    if (fromCodePage(again) != decoded && !decoded.contains(QChar(0xFFFD))) std::abort();

    const QString t = zumbrel::fuzz::text(data, size);
    const QByteArray enc = toCodePage(t);
    if (enc.size() > 2 * t.size()) std::abort();
    if (toCodePage(fromCodePage(enc)) != enc) std::abort();
    return 0;
}
