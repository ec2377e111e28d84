/*
 * Covers FontNameCache and the dialog helpers. refresh calls its enumerating callback only when
 * the count it is given differs from the previous one, and names() keeps the enumeration order.
 * sortedFontEntries sorts names but remembers each one's original index. matchingFontIndex matches
 * case-sensitively and returns the last equal name. The first line from fontSampleLines drops a
 * zero fraction from the size.
 */
#include "dialogs/font_name_cache.h"

#include <gtest/gtest.h>

using namespace zumbrel;

TEST(FontNameCache, RefillsOnlyWhenTheCountChanges) {
    dialogs::FontNameCache cache;
    int enumerations = 0;
    QStringList installed = {QStringLiteral("b"), QStringLiteral("A")};
    const auto enumerate = [&] {
        ++enumerations;
        return installed;
    };
    cache.refresh(2, enumerate);
    cache.refresh(2, enumerate);
    EXPECT_EQ(enumerations, 1);
    installed.append(QStringLiteral("New Font")); // installed while the program runs
    cache.refresh(3, enumerate);
    EXPECT_EQ(enumerations, 2);
    EXPECT_EQ(cache.names().size(), 3);
    EXPECT_EQ(cache.names().last(), QStringLiteral("New Font"));
}

TEST(FontNameCache, SortedEntriesKeepTheirIndexAndTheLastEqualNameWins) {
    const QStringList names = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c"),
                               QStringLiteral("A")};
    const auto entries = dialogs::sortedFontEntries(names);
    QStringList order;
    for (const auto& e : entries)
        order << e.name + QString::number(e.index);
    // Equal names keep their index order, A1 before A3, so the sort is stable.
    EXPECT_EQ(order, QStringList({"A1", "A3", "b0", "c2"}));
    // Of the two "A" entries the later one, index 3, wins; lowercase "a" finds nothing, giving -1.
    EXPECT_EQ(dialogs::matchingFontIndex(names, QStringLiteral("A")), 3);
    EXPECT_EQ(dialogs::matchingFontIndex(names, QStringLiteral("a")), -1);
    EXPECT_EQ(dialogs::fontSampleLines(QStringLiteral("F"), 10.5)[0], QStringLiteral("F 10.5pt"));
    EXPECT_EQ(dialogs::fontSampleLines(QStringLiteral("F"), 9.0)[0], QStringLiteral("F 9pt"));
}
