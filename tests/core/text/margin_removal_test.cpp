#include "text/margin_removal.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zumbrel::text;

namespace {
// ␣ stands for a half-width space, □ for a full-width one, | for CR LF.
QString t(const char* s) {
    return QString::fromUtf8(s)
        .replace(QString::fromUtf8("␣"), QStringLiteral(" "))
        .replace(QString::fromUtf8("□"), QString(QChar(0x3000)))
        .replace(u'|', QStringLiteral("\r\n"));
}
// The cut made line by line, as a text kept in another form is cut.
QString byLines(const QString& text) {
    const QStringList lines = withoutEndMarks(text).toString().split(QStringLiteral("\r\n"));
    MarginScan scan;
    for (const QString& line : lines)
        scan.addLine(line);
    QStringList kept;
    for (qsizetype i = scan.first(); i < scan.end(); ++i)
        kept.append(marginCutLine(lines[i], scan.margin()));
    return kept.join(QStringLiteral("\r\n"));
}
} // namespace

TEST(MarginRemoval, Examples) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"␣␣ab|␣␣␣c|", "ab|␣c"},
        {"␣␣␣␣x|␣␣", "␣␣x"},
        {"␣␣x", "x"},
        {"□x|␣␣y", "x|y"},
        {"ab␣␣|␣c□", "ab|␣c"},
        {"||␣␣|x|||y|␣|", "x|||y"},
        {"x", "x"},
        {"␣␣|□|||", ""},
        {"", ""},
        {"x\x1A\x1A", "x"},
        {"␣a\tb|\t␣c", "␣a\tb|\t␣c"},  // a tab is not blank
        {"␣a\rb|␣c\n", "a\rb|c\n"},    // lone CR and LF are ordinary characters
        {"␣x|□y", "x|␣y"},             // margin 1 inside a full-width space: one column stays
        {"|␣□|␣□z□|␣□y␣|□□|", "z|y"},  // blank lines count for the margin, then go
        {"␣x|□□□|␣□y", "x||□y"},       // a blank line inside stays, emptied
        {"□x\x1A|␣y\x1A", "␣x\x1A|y"}, // only the end of the text loses its marks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(removeMargins(t(c.in)), t(c.out));
        EXPECT_EQ(byLines(t(c.in)), t(c.out));
        QString inPlace = t(c.in);
        marginRemoveInPlace(inPlace);
        EXPECT_EQ(inPlace, t(c.out));
    }
}

TEST(MarginRemoval, SecondRunRemovesWhatTheFirstLeft) {
    const QString once = removeMargins(t("␣␣␣␣x|␣␣"));
    EXPECT_EQ(removeMargins(once), t("x"));
}
