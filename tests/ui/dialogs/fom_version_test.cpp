#include "dialogs/fom_version.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace zumbrel::dialogs;

TEST(fomVersion, RevisionShownOnlyWhenAboveZero) {
    EXPECT_EQ(versionLine({"Zumbrel", 1, 3, 0, {}}), "Zumbrel Version 1.3");
    EXPECT_EQ(versionLine({"Zumbrel", 1, 3, 2, {}}), "Zumbrel Version 1.3.2");
    EXPECT_EQ(versionLine({"Zumbrel", 10, 0, 0, {}}), "Zumbrel Version 10.0");
}

TEST(fomVersion, LabelsComeFromTheVersionInformation) {
    fomVersion dialog(nullptr, {"Zumbrel", 1, 3, 0, "Someone"});
    EXPECT_EQ(dialog.windowTitle(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(dialog.Label1->text(), "Zumbrel Version 1.3");
    EXPECT_EQ(dialog.Label2->text(), "Copyright (C)");
    EXPECT_EQ(dialog.Label3->text(), "Someone");
    EXPECT_EQ(versionLine(programVersion()), "Zumbrel Version 1.3");
}
