#include "text/margin_removal.h"

#include <gtest/gtest.h>

using zumbrel::text::MarginRemove;

namespace {
// ␣ stands for a half-width space, □ for a full-width one, | for CR LF.
QString t(const char* s) {
    return QString::fromUtf8(s)
        .replace(QString::fromUtf8("␣"), QStringLiteral(" "))
        .replace(QString::fromUtf8("□"), QString(QChar(0x3000)))
        .replace(u'|', QStringLiteral("\r\n"));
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
        {"␣a\tb|\t␣c", "␣a\tb|\t␣c"}, // a tab is not blank
        {"␣a\rb|␣c\n", "a\rb|c\n"},   // lone CR and LF are ordinary characters
        {"␣x|□y", "x|␣y"},            // margin 1 inside a full-width space: one column stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MarginRemove(t(c.in)), t(c.out));
    }
}

TEST(MarginRemoval, SecondRunRemovesWhatTheFirstLeft) {
    const QString once = MarginRemove(t("␣␣␣␣x|␣␣"));
    EXPECT_EQ(MarginRemove(once), t("x"));
}
