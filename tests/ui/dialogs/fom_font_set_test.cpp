/*
 * Tests fomFontSet, which edits FontName and FontSize of a settings::Settings through two combo
 * boxes and shows a sample text in txtFontSample. The name box lists as many entries as
 * platform::installedFontCount reports, and the size box holds 22 sizes ending at 72. Changing
 * either box rewrites the sample, whose first line is the resolved family and the size. cmdExit
 * stores the choice and hides the dialog, while cmdCancel hides it and stores nothing. A stored
 * name or size missing from the lists leaves both boxes unselected and is kept unchanged on
 * confirm.
 */
#include "dialogs/fom_font_set.h"
#include "platform/fonts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zumbrel;
using dialogs::fomFontSet;

TEST(FontSetDialog, OpensOnTheStoredFontWithASample) {
    settings::Settings s;
    fomFontSet d(s);
    d.show();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("ﾌｫﾝﾄの設定"));
    EXPECT_EQ(d.cboFontName->currentText(), s.FontName);
    EXPECT_EQ(d.cboFontSize->currentText(), QStringLiteral("9"));
    // 22 entries, the last of which is 72, so the size at index 21 is the largest offered.
    EXPECT_EQ(d.cboFontSize->count(), 22);
    EXPECT_EQ(d.cboFontSize->itemText(21), QStringLiteral("72"));
    EXPECT_EQ(d.cboFontName->count(), platform::installedFontCount());
    const QStringList lines = d.txtFontSample->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 5);
    // Compared with the family Qt actually resolved for the sample's font, not with the requested
    // name, since the two can differ.
    EXPECT_EQ(lines[0], QFontInfo(d.txtFontSample->font()).family() + QStringLiteral(" 9pt"));
    EXPECT_EQ(lines[2], QString::fromUtf8("１２３４５|６７８９０|１２３４５|"));
    EXPECT_TRUE(d.cmdExit->isDefault());
}

TEST(FontSetDialog, ReturnStoresTheChoiceAndCancelDoesNot) {
    settings::Settings s;
    // A fresh Settings starts with kDefaultFontName at size 9, which are the values expected after
    // a cancel.
    const QString other = platform::installedFontNames().constFirst();
    for (bool confirm : {false, true}) {
        fomFontSet d(s);
        d.show();
        d.cboFontName->setCurrentText(other);
        d.cboFontSize->setCurrentText(QStringLiteral("14"));
        // Setting the combo box text is enough to rewrite the sample: the line after "…pt" begins
        // with 1122334455.
        EXPECT_TRUE(d.txtFontSample->toPlainText().contains(QStringLiteral("pt\n1122334455")));
        QTest::mouseClick(confirm ? d.cmdExit : d.cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(s.FontName, confirm ? other : QString::fromUtf16(settings::kDefaultFontName));
        EXPECT_EQ(s.FontSize, confirm ? 14 : 9);
    }
}

TEST(FontSetDialog, UnknownSettingsLeaveTheListsEmptyAndAreKept) {
    settings::Settings s;
    s.FontName = QStringLiteral("No Such Font 123");
    s.FontSize = 13;
    fomFontSet d(s);
    d.show();
    // Both boxes stay at -1 instead of falling back to another entry, and with nothing selected
    // the sample stays empty.
    EXPECT_EQ(d.cboFontName->currentIndex(), -1);
    EXPECT_EQ(d.cboFontSize->currentIndex(), -1);
    EXPECT_TRUE(d.txtFontSample->toPlainText().isEmpty());
    // Confirming with nothing selected keeps the stored name and size as they were.
    QTest::mouseClick(d.cmdExit, Qt::LeftButton);
    EXPECT_EQ(s.FontName, QStringLiteral("No Such Font 123"));
    EXPECT_EQ(s.FontSize, 13);
}

// Each opening makes the toolkit look at the installed fonts again, so that a font installed
// while the program runs is listed; the font used for that leaves no trace in the list.
TEST(FontSetDialog, InstalledFontsAreAskedForAgain) {
    ASSERT_TRUE(platform::refreshInstalledFonts());
    EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("ZumbrelFontListRefresh")));
    // The count and the name list must agree, because the dialog's name box length is compared
    // with the count.
    EXPECT_EQ(platform::installedFontCount(), int(platform::installedFontNames().size()));
}
