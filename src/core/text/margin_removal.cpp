#include "text/margin_removal.h"

#include <QStringList>

namespace zumbrel::text {
namespace {

constexpr QChar kHalfSpace = u' ';
constexpr QChar kFullSpace = u'\u3000';

bool isBlank(QChar c) {
    return c == kHalfSpace || c == kFullSpace;
}
int blankWidth(QChar c) {
    return c == kFullSpace ? 2 : 1;
}

int leadingBlankWidth(QStringView line, int limit) {
    int width = 0;
    for (QChar c : line) {
        if (!isBlank(c) || width >= limit) break;
        width += blankWidth(c);
    }
    return width;
}

// Cuts margin columns of leading blanks. When the margin ends inside a full-width space, the
// column left over stays as a half-width space so the line keeps its shape.
QString cutLeft(QStringView line, int margin) {
    int width = 0;
    qsizetype i = 0;
    while (i < line.size() && width < margin) {
        if (!isBlank(line[i])) break;
        width += blankWidth(line[i]);
        ++i;
    }
    if (width < margin) return {}; // the line is narrower than the margin
    QString rest = line.mid(i).toString();
    if (width > margin) rest.prepend(kHalfSpace);
    return rest;
}

} // namespace

QString MarginRemove(const QString& input) {
    QString text = input;
    while (text.endsWith(QChar(0x1A)))
        text.chop(1);

    const QStringList lines = text.split(QStringLiteral("\r\n"));
    constexpr int kStart = 10000;
    int margin = kStart;
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        margin = qMin(margin, leadingBlankWidth(line, margin));
        if (margin == 0) break;
    }

    QString result;
    result.reserve(text.size());
    for (const QString& line : lines) {
        QString cut = cutLeft(line, margin);
        qsizetype end = cut.size();
        while (end > 0 && isBlank(cut[end - 1]))
            --end;
        cut.truncate(end);
        result += cut;
        result += QStringLiteral("\r\n");
    }

    // Blank lines at the top, then at the bottom.
    qsizetype begin = 0;
    while (result.mid(begin, 2) == QStringLiteral("\r\n"))
        begin += 2;
    qsizetype stop = result.size();
    while (stop - begin >= 4 && QStringView(result).sliced(stop - 4, 4) == u"\r\n\r\n")
        stop -= 2;
    if (stop - begin >= 2 && QStringView(result).sliced(stop - 2, 2) == u"\r\n") stop -= 2;
    return result.mid(begin, stop - begin);
}

} // namespace zumbrel::text
