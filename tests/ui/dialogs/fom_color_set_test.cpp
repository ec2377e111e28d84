/*
 * Exercises fomColorSet, which has two rows of 11 checkable tool buttons, optForeColor and
 * optBackColor, for the ForeColor and BackColor of a settings::Settings passed by reference. On
 * opening, a row checks the button whose code equals the stored value exactly, or no button at
 * all. Confirming with cmdExit writes each row's checked code back, cancelling writes nothing, and
 * a row with nothing checked keeps its stored value. The same buttons are also checked for their
 * layout gaps and accessible names.
 */
#include "dialogs/fom_color_set.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zumbrel;
using dialogs::fomColorSet;

namespace {
// Gives the index of the checked button, or -1 when no button is checked, as happens when the
// stored code matches none of the choices.
int selected(const std::array<QToolButton*, 11>& row) {
    for (int i = 0; i < 11; ++i)
        if (row[i]->isChecked()) return i;
    return -1;
}
} // namespace

TEST(ColorSetDialog, OpeningSelectsTheExactStoredCodes) {
    struct Case {
        qint32 fore, back;
        int foreIndex, backIndex;
    };
    // Codes must match exactly: black 0x00000000 checks index 10 rather than the button-text
    // system choice at index 1, and grey 0x00808080 checks nothing.
    const Case cases[] = {
        {settings::kButtonText, settings::kWindowBackground, 1, 0}, // the defaults
        {0x00000000, settings::PictureColor, 10, 2}, // black is not the button text code
        {0x00808080, 0x00FFFFFF, -1, 9},             // a grey is none of the choices
    };
    for (const Case& c : cases) {
        settings::Settings s;
        s.ForeColor = c.fore;
        s.BackColor = c.back;
        fomColorSet d(s);
        EXPECT_EQ(selected(d.optForeColor), c.foreIndex);
        EXPECT_EQ(selected(d.optBackColor), c.backIndex);
    }
}

TEST(ColorSetDialog, ReturnStoresSelectionsAndKeepsAnUnselectedRow) {
    settings::Settings s;
    s.ForeColor = 0x00808080;
    for (bool confirm : {false, true}) {
        fomColorSet d(s);
        d.show();
        // After clicking 3 and then 2, only 2 is checked, which shows that a later click unchecks
        // the earlier one within the row.
        QTest::mouseClick(d.optBackColor[3], Qt::LeftButton);
        QTest::mouseClick(d.optBackColor[2], Qt::LeftButton);
        EXPECT_EQ(selected(d.optBackColor), 2); // one selection per row
        QTest::mouseClick(confirm ? d.cmdExit : d.cmdCancel, Qt::LeftButton);
        // The grey foreground had no checked button, so it stays 0x00808080 even on confirm.
        EXPECT_EQ(s.ForeColor, 0x00808080);
        // Index 2 of the background row stores PictureColor on confirm; on cancel the fresh
        // Settings default is kept.
        EXPECT_EQ(s.BackColor, confirm ? settings::PictureColor : settings::kWindowBackground);
    }
}

TEST(ColorSetDialog, RowsHaveAGapAfterTheSystemChoices) {
    settings::Settings s;
    fomColorSet d(s);
    const auto left = [&](int i) { return d.optForeColor[i]->x(); };
    const int w = d.optForeColor[0]->width();
    EXPECT_EQ(left(1) - left(0), w);
    EXPECT_EQ(left(3) - left(2), w + w / 3); // 360 twips a button, a gap of 120
    // Seven whole button widths from index 3 to index 10 means the only gap in the row is the one
    // after the system choices.
    EXPECT_EQ(left(10) - left(3), 7 * w);
    EXPECT_EQ(dialogs::pictureChoiceImage().size(), QSize(19, 19));
}

// The choices show only a colour: each carries a name a screen reader can say.
TEST(ColorSetDialog, ChoicesHaveAccessibleNames) {
    settings::Settings s;
    fomColorSet d(s);
    // Each row needs 11 names. removeDuplicates returns how many it removed, so 0 means all names
    // are distinct, and none may be empty.
    for (const auto* row : {&d.optForeColor, &d.optBackColor}) {
        QStringList names;
        for (QToolButton* b : *row)
            names.append(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name));
        EXPECT_EQ(names.size(), 11);
        EXPECT_EQ(names.removeDuplicates(), 0);
        EXPECT_FALSE(names.contains(QString()));
    }
}
