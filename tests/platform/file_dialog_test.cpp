#include "platform/file_dialog.h"
#include "support/fault_injection.h"
#include "support/scripted_messenger.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zumbrel::platform;
using zumbrel::test::FaultScope;
using zumbrel::test::FaultStep;

namespace {

FileDialogRequest saveRequest(const QString& folder) {
    FileDialogRequest r;
    r.save = true;
    r.title = QString::fromUtf8("出力ﾌｧｲﾙの選択");
    r.filters = parseFilter(QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(txt)|*.txt|全てのﾌｧｲﾙ(*.*)|*.*"));
    r.filterIndex = 2;
    r.folder = folder;
    r.name = QStringLiteral("art.txt");
    r.flags = kSaveFlags;
    return r;
}

} // namespace

TEST(FileDialog, ShowsEachFilterNameOnceAndReturnsTheChosenIndex) {
    QTemporaryDir dir;
    zumbrel::test::ScriptedMessenger messenger;
    FileDialog d(saveRequest(dir.path()), messenger);
    auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ(txt)"));
    EXPECT_EQ(types->itemText(1), QString::fromUtf8("全てのﾌｧｲﾙ(*.*)"));
    EXPECT_EQ(types->currentIndex(), 1);
    d.accept();
    EXPECT_EQ(d.result().path, dir.filePath(QStringLiteral("art.txt")));
    EXPECT_EQ(d.result().filterIndex, 2);
}

// Saving into a folder that does not exist says so and keeps the dialog open, as the "folder must
// exist" flag asks; before, the dialog closed and nothing was written, without a word.
TEST(FileDialog, SaveIntoAMissingFolderSaysSoAndStaysOpen) {
    QTemporaryDir dir;
    zumbrel::test::ScriptedMessenger messenger;
    FileDialog d(saveRequest(dir.path()), messenger);
    d.show();
    const QString missing = dir.filePath(QStringLiteral("nowhere"));
    d.selectFile(missing + QStringLiteral("/art.txt"));
    d.accept();
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.lastText(), missing + QString::fromUtf8(" フォルダは存在しません。"));
    EXPECT_EQ(messenger.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messenger.shown[0].owner, &d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result().path, missing + QStringLiteral("/art.txt"));

    d.selectFile(dir.filePath(QStringLiteral("art.txt")));
    d.accept();
    EXPECT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
}

// Listing a folder never reads a file: a FIFO or a file that blocks on reading (as /proc/kmsg
// does) would freeze the dialog, and the program with it, for good. Reads inside the folder are
// refused and counted while the dialog lists it, shows the details and completes a typed path.
TEST(FileDialog, ListingAFolderReadsNoFile) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString blocking = dir.filePath(QStringLiteral("kmsg"));
    {
        QFile f(blocking);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<6>data whose type only its bytes could tell");
    }
    {
        // The counting sees a read by Qt's own type detection.
        FaultScope reads(FaultStep::Read, dir.path());
        QFileIconProvider().type(QFileInfo(blocking));
        ASSERT_GT(FaultScope::failures(), 0);
    }

    FaultScope reads(FaultStep::Read, dir.path());
    FileDialogRequest r = saveRequest(dir.path());
    r.save = false;
    r.flags = kOpenFlags;
    r.filterIndex = 2;
    zumbrel::test::ScriptedMessenger messenger;
    FileDialog d(r, messenger);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* model = d.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // The FIFO is a system file, not listed; the blocking file is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= 1; }, 5000));
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int col = 0; col < model->columnCount(root); ++col) {
            const QModelIndex i = model->index(row, col, root);
            model->data(i, Qt::DisplayRole);
            model->data(i, Qt::DecorationRole);
        }
    }
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, dir.path() + QStringLiteral("/k"));
    QTest::qWait(300); // the completer and the info thread look at the entries
    EXPECT_EQ(FaultScope::failures(), 0);
    d.reject();
}
