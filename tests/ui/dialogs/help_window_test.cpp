#include "dialogs/help_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zumbrel;

// The first place that holds the manual counts; one that holds something else that cannot be
// read is named; none names every place looked at.
TEST(HelpWindow, ReadsTheManualFromTheFirstPlaceOrNamesWhereItLooked) {
    QTemporaryDir dir;
    const QString beside = dir.filePath("bin/Manual.txt"), data = dir.filePath("share/Manual.txt");
    ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("share"));
    const QStringList places = {QString(), beside, data};

    Outcome<dialogs::Manual> m = dialogs::readManual(places);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.message().text,
              "付属の Manual.txt を読んで下さい。\n次の場所にありません:\n" + beside + "\n" + data);

    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("説明");
    f.close();
    m = dialogs::readManual(places);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->path, data);
    EXPECT_EQ(m->text, "説明");

    ASSERT_TRUE(QDir(dir.path()).mkpath("bin/Manual.txt")); // a folder in the way
    m = dialogs::readManual(places);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.message().text, beside + " を読めません。");
}
