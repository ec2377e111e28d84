/*
 * Checks where the program looks for its files. The settings file goes beside a writable program
 * folder. When that folder is missing, it goes in the config folder instead, which is created
 * first. The manual path is empty until a Manual.txt exists in the config folder, and then it
 * names that file.
 */
#include "platform/program_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zumbrel;

TEST(ProgramPaths, SettingsBesideAWritableProgramElseInTheConfigFolder) {
    QTemporaryDir program, config;
    EXPECT_EQ(platform::iniPathFor(program.path(), config.path()),
              QDir(program.path()).filePath("Zumbrel.ini"));
    const QString missing = program.filePath("no/such/dir");
    EXPECT_EQ(platform::iniPathFor(missing, config.filePath("sub")),
              QDir(config.filePath("sub")).filePath("Zumbrel.ini"));
    EXPECT_TRUE(QDir(config.filePath("sub")).exists());

    EXPECT_EQ(platform::manualPathFor(program.path(), config.path()), QString());
    QFile m(config.filePath("Manual.txt"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.close();
    EXPECT_EQ(platform::manualPathFor(program.path(), config.path()), m.fileName());
}
