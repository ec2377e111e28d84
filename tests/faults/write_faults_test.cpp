/*
 * Makes a save from the text view fail at its create, write and rename steps in turn, and checks
 * that the old file keeps its bytes, that the user gets an error message, and that no other file
 * is left in the folder.
 */
#include "support/fault_injection.h"
#include "ui/textview/text_view_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zumbrel;
using test::FaultScope;
using test::FaultStep;

class SaveFaults : public test::TextViewTest {};

TEST_F(SaveFaults, SavedTextSurvivesEveryFailedStep) {
    for (FaultStep step : {FaultStep::Create, FaultStep::Write, FaultStep::Rename}) {
        SCOPED_TRACE(int(step));
        const QString p = path("art.txt");
        const QByteArray before("old art\r\n#@%", 12);
        writeBytes(p, before);
        launcher.showText(QStringLiteral("new art that must not half-replace the old"));
        messenger.shown.clear();
        messenger.answers = {platform::MsgAnswer::Yes}; // overwrite? yes
        {
            FaultScope fault(step, dir.path());
            saveTo(p);
            EXPECT_GT(FaultScope::failures(), 0);
        }
        // Two messages: the overwrite question answered above, then the failure.
        ASSERT_EQ(messenger.shown.size(), 2);
        EXPECT_EQ(messenger.shown[1].text, p + QString::fromUtf8("に保存できません。"));
        EXPECT_EQ(messenger.shown[1].icon, platform::MsgIcon::Error);
        EXPECT_EQ(readBytes(p), before);
        // One entry, hidden files included, means the failed save left no second file beside
        // art.txt.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}
