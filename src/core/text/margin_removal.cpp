#include "text/margin_removal.h"

#include <QStringTokenizer>

#include <algorithm>
#include <cstring>

namespace zumbrel::text {
namespace {

constexpr QChar kHalfSpace = u' ';
constexpr QChar kFullSpace = u'\u3000';
constexpr QChar kEndMark = QChar(0x1A);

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

// Where a line stays after the cut: skip characters of leading blanks, then the kept part ends
// at end; halfSpace when the margin ends inside a full-width space, whose column left over stays
// as a half-width space so the line keeps its shape.
struct LineCut {
    qsizetype skip = 0;
    qsizetype end = 0;
    bool halfSpace = false;
};

LineCut cutOf(QStringView line, int margin) {
    int width = 0;
    qsizetype i = 0;
    while (i < line.size() && width < margin) {
        if (!isBlank(line[i])) break;
        width += blankWidth(line[i]);
        ++i;
    }
    if (width < margin) return {}; // the line is narrower than the margin
    qsizetype end = line.size();
    while (end > i && isBlank(line[end - 1]))
        --end;
    // A blank line keeps nothing, not even the half-width space.
    return {i, end, width > margin && end > i};
}

auto linesOf(QStringView text) {
    return QStringTokenizer(text, u"\r\n");
}

} // namespace

void MarginScan::addLine(QStringView line) {
    const qsizetype index = m_lines++;
    if (line.isEmpty()) return;
    m_margin = qMin(m_margin, leadingBlankWidth(line, m_margin));
    if (std::any_of(line.begin(), line.end(), [](QChar c) { return !isBlank(c); })) {
        if (m_last < 0) m_first = index;
        m_last = index;
    }
}

QString marginCutLine(QStringView line, int margin) {
    const LineCut cut = cutOf(line, margin);
    QString kept;
    kept.reserve(cut.end - cut.skip + 1);
    if (cut.halfSpace) kept += kHalfSpace;
    kept += line.sliced(cut.skip, cut.end - cut.skip);
    return kept;
}

QStringView withoutEndMarks(QStringView text) {
    while (text.endsWith(kEndMark))
        text.chop(1);
    return text;
}

void marginRemoveInPlace(QString& text) {
    text.truncate(withoutEndMarks(text).size());
    MarginScan scan;
    for (QStringView line : linesOf(text))
        scan.addLine(line);
    // Every line kept is no longer than it was: it moves down to where the last one ended.
    QChar* const data = text.data();
    qsizetype written = 0, index = 0;
    for (QStringView line : linesOf(text)) {
        const qsizetype i = index++;
        if (i < scan.first()) continue;
        if (i >= scan.end()) break;
        if (i > scan.first()) {
            data[written++] = u'\r';
            data[written++] = u'\n';
        }
        const LineCut cut = cutOf(line, scan.margin());
        if (cut.halfSpace) data[written++] = kHalfSpace;
        const qsizetype length = cut.end - cut.skip;
        std::memmove(data + written, line.data() + cut.skip, size_t(length) * sizeof(QChar));
        written += length;
    }
    text.truncate(written);
}

QString removeMargins(const QString& input) {
    QString text = input;
    marginRemoveInPlace(text);
    return text;
}

} // namespace zumbrel::text
