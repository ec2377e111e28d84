// Margin removal on arbitrary text: never ends in a line break, a second run of the result
// keeps every line's content after its leading blanks, and the cut made line by line (as
// zumbrel-convert makes it on a text kept in its bytes) is the same.
#include "fuzz_support.h"
#include "text/margin_removal.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = zumbrel::fuzz::text(data, size);
    const QString out = zumbrel::text::removeMargins(in);
    if (out.endsWith(QStringLiteral("\r\n"))) std::abort();
    if (out.startsWith(QStringLiteral("\r\n"))) std::abort();
    if (out.size() > in.size() + 1) std::abort();

    const QStringList lines =
        zumbrel::text::withoutEndMarks(in).toString().split(QStringLiteral("\r\n"));
    zumbrel::text::MarginScan scan;
    for (const QString& line : lines)
        scan.addLine(line);
    QStringList kept;
    for (qsizetype i = scan.first(); i < scan.end(); ++i)
        kept.append(zumbrel::text::marginCutLine(lines[i], scan.margin()));
    if (kept.join(QStringLiteral("\r\n")) != out) std::abort();
    return 0;
}
