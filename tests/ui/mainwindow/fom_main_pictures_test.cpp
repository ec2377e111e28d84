/*
 * Tests the main window's picture handling through MainFixture: opening by the file dialog, a
 * picture too large for memory, a long load cut short by the stop question or by an outside close,
 * drops of files and of text, the clipboard commands, and the scroll position after a load. Each
 * test calls start() first. It then drives menu actions, raw events or fixture helpers such as
 * open and paste, and checks the title, the shown picture, the state fields and what the recording
 * messenger collected. Answers for the file dialog and the messenger are queued before the action
 * that takes them.
 */
#include "main_fixture.h"

#include "support/progressive_jpeg.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using zumbrel::test::MainFixture;

namespace {

// As a real drag: entering picks the widget that accepts drops, then the drop goes there. The
// source proposes Move; the window takes a copy, so that the user's file is never deleted.
void drop(QWidget* target, QMimeData* data) {
    const auto both = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(2, 2), both, data, Qt::LeftButton, Qt::ShiftModifier);
    // The assertion guards the premise that this modifier and action set make Qt propose Move, so
    // the Copy checked below is the window's own choice.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // The drop is a separate event carrying the same data, position and modifiers, sent to the
    // same target as the enter.
    QDropEvent e(QPointF(2, 2), both, data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_EQ(e.dropAction(), Qt::CopyAction);
}

} // namespace

TEST_F(MainFixture, OpenLoadsAndAFailedLoadKeepsThePicture) {
    start();
    // Answers are taken in order, one per Open: the good bitmap, a file that fails to load, then
    // an empty path, which the third Open treats as a cancel.
    fileDialog.answers = {
        {test::dataFile("good/px6x4.bmp"), 1}, {test::dataFile("bad/text.bmp"), 2}, {QString(), 1}};
    w->mnuFileOpen->trigger();
    EXPECT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));
    // A text path is set so the test can see that a failed picture load leaves it alone.
    state.TextPath = "/t.txt";
    w->mnuFileOpen->trigger();
    EXPECT_EQ(messenger.lastText(), "text.bmp ファイルの形式には対応しておりません。");
    EXPECT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));
    EXPECT_EQ(state.TextPath, "/t.txt");
    // The failed file's path is recorded even though the old picture and title stay on show.
    EXPECT_EQ(state.PicturePath, test::dataFile("bad/text.bmp"));
    w->mnuFileOpen->trigger(); // cancelled: nothing changes
    EXPECT_EQ(state.PicturePath, test::dataFile("bad/text.bmp"));
    // Only the one failure message appears; the cancel shows nothing.
    EXPECT_EQ(messenger.shown.size(), 1);
}

TEST_F(MainFixture, APictureOverTheMemoryLimitGetsTheMemoryMessage) {
    start();
    fileDialog.answers = {{test::dataFile("bad/jpeg_progressive_23170_square.jpg"), 1}};
    w->mnuFileOpen->trigger();
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.lastText(),
              "jpeg_progressive_23170_square.jpg メモリ不足のため、読み込めません。");
    // The memory message has no icon and only an Ok button.
    EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::None);
    EXPECT_EQ(messenger.shown.last().buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
    EXPECT_FALSE(w->picBord->hasPicture());
}

TEST_F(MainFixture, ALongLoadLetsTheStopQuestionAndACloseFromOutsideThrough) {
    // Hundreds of scans over a large picture: seconds of decoding, of which the first moment
    // that events run is the one used.
    const QString slow = dir.filePath(QStringLiteral("scans.jpg"));
    QFile f(slow);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The generated progressive JPEG is 4096 by 4096, so decoding it takes long enough for events
    // to run.
    f.write(test::progressiveJpeg(4096, 4096, 1, 883));
    f.close();
    start();
    open(test::dataFile("good/px6x4.bmp"));
    ASSERT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");

    // One queued Ok answers the stop question that the Exit below raises.
    messenger.answers = {platform::MsgAnswer::Ok};
    bool enabledDuringLoad = true;
    // A zero timer fires at the first moment the load lets events through. It records whether the
    // tray was enabled, then asks to exit mid-load.
    QTimer::singleShot(0, w.get(), [&] {
        enabledDuringLoad = w->picCmdTray->isEnabled();
        w->mnuFileExit->trigger();
    });
    open(slow);
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.lastText(), "ただいま変換作業中です。中断しますか？");
    EXPECT_FALSE(enabledDuringLoad);
    // Stopped: the window and its picture stay as they were.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->picCmdTray->isEnabled());
    EXPECT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));

    // A width is typed so the settings written on the outside close show that the close saved
    // them.
    w->txtWidth->setText("123");
    // A close from outside during the second load asks nothing (the message count stays 1) and
    // hides the window with the old picture.
    QTimer::singleShot(0, w.get(), [&] { w->closeFromSystem(); });
    open(slow);
    EXPECT_EQ(messenger.shown.size(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));
    EXPECT_EQ(written().TextWidth, 123);
}

TEST_F(MainFixture, DropLoadsTheFirstFileAndTextReloadsTheCurrentOne) {
    start();
    // With a text view loaded, a dropped picture clears the text path and resets the caption once.
    textView.loaded = true;
    state.TextPath = "/t.txt";
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(test::dataFile("good/grad64x48.gif")),
                   QUrl::fromLocalFile(test::dataFile("good/px6x4.png"))});
    // Of the two dropped files, only the first is loaded.
    drop(w->picBord, &files);
    EXPECT_EQ(w->windowTitle(), "grad64x48.gif - Zumbrel");
    EXPECT_TRUE(state.TextPath.isEmpty());
    EXPECT_EQ(textView.captionResets, 1);

    // A dropped piece of text carries no files: the current picture is read again.
    w->picBord->clearArea();
    // A selection from (1,1) to (20,20) is set, so the reload below can be seen to clear it.
    w->picBord->area().AreaX1 = 1, w->picBord->area().AreaY1 = 1;
    w->picBord->setAreaEnd(20, 20);
    ASSERT_TRUE(w->picBord->area().AreaFlg);
    QMimeData text;
    text.setText("hello");
    // A scroll bar of the viewport also takes the drop.
    drop(w->picBord->bar(0), &text);
    EXPECT_FALSE(w->picBord->area().AreaFlg);
    EXPECT_EQ(state.PicturePath, test::dataFile("good/grad64x48.gif"));

    // With no current path, a text drop has nothing to read again, so the picture is cleared.
    state.PicturePath.clear();
    drop(picture(), &text);
    EXPECT_FALSE(w->picBord->hasPicture());
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
}

TEST_F(MainFixture, CutCopyPasteGoThroughTheClipboard) {
    start();
    QClipboard* clip = QGuiApplication::clipboard();
    // A sentinel text shows that Cut without a picture leaves the clipboard as it was.
    clip->setText("untouched");
    w->mnuEditCut->trigger(); // no picture: nothing happens
    EXPECT_EQ(clip->text(), "untouched");

    open(test::dataFile("good/px6x4.png"));
    const QImage original = w->picBord->picture();
    w->mnuEditCut->trigger();
    EXPECT_FALSE(w->picBord->hasPicture());
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
    EXPECT_TRUE(state.PicturePath.isEmpty());
    // QImage equality also compares formats, so the clipboard image is converted before the
    // comparison.
    EXPECT_EQ(clip->image().convertToFormat(QImage::Format_RGB32), original);

    w->mnuEditPaste->trigger();
    EXPECT_EQ(w->picBord->picture(), original);
    // A pasted picture has no file, so the title stays bare.
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
    w->mnuEditCopy->trigger();
    EXPECT_EQ(clip->image().convertToFormat(QImage::Format_RGB32), original);
}

// A new picture is shown from its top-left corner; the same file read again stays scrolled.
TEST_F(MainFixture, ANewPictureOpensAtItsTopLeftCorner) {
    start();
    // At 1200 by 900, the picture is larger than the viewport, so both scroll bars have a range to
    // move in.
    QImage big(1200, 900, QImage::Format_RGB32);
    big.fill(Qt::gray);
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(big.save(a) && big.save(b));
    QScrollBar* h = w->hscBord;
    QScrollBar* v = w->vscBord;
    const auto scrolled = [&] {
        h->setValue(100);
        v->setValue(50);
    };
    const auto at = [&] { return QPoint(h->value(), v->value()); };
    open(a);
    EXPECT_EQ(at(), QPoint(0, 0));
    scrolled();
    open(a);
    EXPECT_EQ(at(), QPoint(100, 50)) << "the same file again";
    open(b);
    EXPECT_EQ(at(), QPoint(0, 0)) << "another file";
    // After a new file, the picture widget also sits at the viewport's contents origin.
    EXPECT_EQ(picture()->pos(), w->picBord->contentsRect().topLeft());
    scrolled();
    paste(big);
    EXPECT_EQ(at(), QPoint(0, 0)) << "a pasted picture";
    scrolled();
    open(b);
    EXPECT_EQ(at(), QPoint(0, 0)) << "the file after a pasted picture";
}
