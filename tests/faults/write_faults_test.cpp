#include "settings/settings.h"
#include "support/fault_injection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zumbrel;
using test::FaultScope;
using test::FaultStep;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(WriteFaults, SettingsFileSurvivesEveryFailedStep) {
    for (FaultStep step : {FaultStep::Create, FaultStep::Write, FaultStep::Rename}) {
        SCOPED_TRACE(int(step));
        QTemporaryDir dir;
        const QString path = dir.filePath("Zumbrel.ini");
        settings::Settings old;
        old.TextWidth = 123;
        ASSERT_TRUE(settings::IniWrite(path, old));
        const QByteArray before = readAll(path);

        settings::Settings changed;
        changed.TextWidth = 456;
        bool ok = true;
        {
            FaultScope fault(step, dir.path());
            ok = settings::IniWrite(path, changed);
            EXPECT_GT(FaultScope::failures(), 0);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file is left behind";
    }
}
