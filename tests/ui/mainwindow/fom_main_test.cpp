#include "main_fixture.h"

#include "engine/palette.h"
#include "mainwindow/tone_slider.h"
#include "platform/twips.h"
#include "support/progressive_jpeg.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using namespace zumbrel::command;
using zumbrel::test::MainFixture;

namespace {

void writeSettings(const QString& path, const settings::Settings& s) {
    ASSERT_TRUE(settings::writeSettingsFile(path, s));
}

// As a real drag: entering picks the widget that accepts drops, then the drop goes there. The
// source proposes Move; the window takes a copy, so that the user's file is never deleted.
void drop(QWidget* target, QMimeData* data) {
    const auto both = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(2, 2), both, data, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent e(QPointF(2, 2), both, data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_EQ(e.dropAction(), Qt::CopyAction);
}

} // namespace

TEST_F(MainFixture, FirstStartIsCentredWithDefaults) {
    start();
    EXPECT_EQ(w->txtWidth->text(), "70");
    EXPECT_EQ(w->txtTxtTbl->text(), QString::fromUtf16(engine::kDefaultTextTable));
    EXPECT_EQ(w->txtTxtZenTbl->text(), QString::fromUtf16(engine::kDefaultZenTable));
    for (QCheckBox* c : {w->chkRed, w->chkGreen, w->chkBlue})
        EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(w->chkReverce->isChecked());
    EXPECT_EQ(w->picSlider->model().left(0), 0);
    EXPECT_EQ(w->picSlider->model().left(1), 2055 - 180 - 1);
    EXPECT_EQ(w->txtSlider[0]->text(), "0");
    EXPECT_EQ(w->txtSlider[1]->text(), "100");
    EXPECT_EQ(w->centralWidget()->size(), QSize(425, 313));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w->frameGeometry().left(), (screen.width() - w->frameGeometry().width()) / 2);
    EXPECT_NEAR(w->frameGeometry().center().y(), screen.center().y(), 8); // menu bar settles
    // The viewport fills the width but for the vertical bar; the tray sits at the bottom.
    EXPECT_EQ(w->picBord->geometry(), QRect(0, 0, 408, 207));
    EXPECT_EQ(w->picCmdTray->geometry(), QRect(0, 224, 425, 89));
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
}

// Every control a user can reach has a name a screen reader can say, its caption or its own.
TEST_F(MainFixture, EveryControlHasAnAccessibleName) {
    start();
    QList<QWidget*> controls = {w->picBord, w->picBord->pictureBox(), w->picSlider,
                                w->picSlider->button(0), w->picSlider->button(1)};
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->isVisible() && (qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                               qobject_cast<QAbstractSlider*>(c)))
            controls.append(c);
    }
    for (QWidget* c : controls) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(a, nullptr) << qPrintable(c->objectName());
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << qPrintable(c->objectName());
    }
}

// Both thumbs' triangles stand out from the face around them: the white one of the high thumb
// too, which vanished on a near-white face.
TEST_F(MainFixture, SliderTrianglesAreVisible) {
    start();
    const struct {
        int index;
        QRgb colour;
    } thumbs[] = {{0, qRgb(0, 0, 0)}, {1, qRgb(255, 255, 255)}};
    for (const auto& t : thumbs) {
        const QImage img =
            w->picSlider->button(t.index)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Around the centred 5 x 7 picture only: the style's own edges are not the mark.
        QRect around(0, 0, 9, 11);
        around.moveCenter(img.rect().center());
        int marks = 0, weakEdges = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if ((img.pixel(x, y) & 0xFFFFFF) != (t.colour & 0xFFFFFF)) continue;
                ++marks;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QColor n(img.pixel(x + d.x(), y + d.y()));
                    if (n.rgb() != QColor(t.colour).rgb() &&
                        qAbs(n.lightness() - QColor(t.colour).lightness()) < 48)
                        ++weakEdges;
                }
            }
        }
        EXPECT_GE(marks, 16) << t.index; // the 5 x 7 triangle
        EXPECT_EQ(weakEdges, 0) << t.index;
    }
}

TEST_F(MainFixture, StartRestoresEverythingAndClosingWritesItBack) {
    settings::Settings s;
    s.TextWidth = 123;
    s.RvFlg = true;
    s.ZenFlg = true;
    s.TextTable = " ab c ";
    s.ZenTable = "国国";
    s.Green = false;
    s.Low = 600;
    s.High = 1200;
    s.MainWindow = {1200, 1500, 9000, 7500, 0};
    writeSettings(iniPath(), s);
    start();
    EXPECT_EQ(w->txtWidth->text(), "123");
    EXPECT_TRUE(w->chkReverce->isChecked());
    EXPECT_TRUE(w->chkZenkaku->isChecked());
    EXPECT_FALSE(w->chkGreen->isChecked());
    EXPECT_TRUE(w->chkBlue->isChecked());
    EXPECT_EQ(w->txtTxtTbl->text(), " ab c ");
    EXPECT_EQ(w->txtTxtZenTbl->text(), "国国");
    EXPECT_EQ(w->picSlider->model().left(0), 600);
    EXPECT_EQ(w->picSlider->model().left(1), 1200);
    EXPECT_EQ(w->txtSlider[0]->text(), "35"); // 600 / 16.95
    EXPECT_EQ(w->txtSlider[1]->text(), "61"); // 1020 / 16.95 + 1
    EXPECT_EQ(w->frameGeometry(), QRect(100, 80, 600, 500));

    w->close();
    EXPECT_EQ(written(), state.settings);
    EXPECT_EQ(written().MainWindow, s.MainWindow);
    EXPECT_EQ(written().TextTable, " ab c ");
    EXPECT_EQ(written().Low, 600);
}

// A placement stored under another screen layout is shown on this screen, title bar in reach;
// the stored values stay as they were until the user moves the window.
TEST_F(MainFixture, PlacementOffTheScreenIsShownOnItAndKeptStored) {
    settings::Settings s;
    s.MainWindow = {-20000, 30000, 9000, 7500, 0}; // top, left, width, height, state
    writeSettings(iniPath(), s);
    start();
    const QRect available = w->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(w->frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().y();
    EXPECT_EQ(w->frameGeometry().size(), QSize(600, 500));
    w->close();
    EXPECT_EQ(written().MainWindow, s.MainWindow);

    // Once moved, the window's own place is stored.
    start();
    w->move(w->pos() + QPoint(10, 0));
    QCoreApplication::processEvents();
    const QRect moved = w->frameGeometry();
    w->close();
    EXPECT_EQ(written().MainWindow.Left, moved.left() * 15);
    EXPECT_EQ(written().MainWindow.Top, moved.top() * 15);
}

TEST_F(MainFixture, ClosingWithAnEmptyWidthKeepsTheStoredWidthPalettesAndChannels) {
    settings::Settings s;
    s.TextWidth = 88;
    writeSettings(iniPath(), s);
    start();
    w->txtWidth->clear();
    w->txtTxtTbl->setText("XY");
    w->chkRed->setChecked(false);
    w->chkReverce->setChecked(true);
    w->chkZenkaku->setChecked(true);
    w->picSlider->moveTo(0, 300);
    w->close();
    const settings::Settings out = written();
    EXPECT_EQ(out.TextWidth, 88);
    EXPECT_EQ(out.TextTable, QString::fromUtf16(engine::kDefaultTextTable));
    EXPECT_TRUE(out.Red);
    EXPECT_TRUE(out.RvFlg);
    EXPECT_TRUE(out.ZenFlg);
    EXPECT_EQ(out.Low, 300);
}

TEST_F(MainFixture, StoredValuesLongerThanTheTypingLimitsStayWhole) {
    settings::Settings s;
    s.TextWidth = 1000;
    s.TextTable = QString(256, u'a');
    writeSettings(iniPath(), s);
    start();
    EXPECT_EQ(w->txtWidth->text(), "1000");
    EXPECT_EQ(w->txtTxtTbl->text().size(), 256);
    w->cmdWrite->click(); // the stored width is refused, not silently cut to 100
    EXPECT_EQ(messenger.lastText(), "桁数は 999 以下でなければなりません");

    // Typing is still held to the limits and cannot lengthen a longer or full text.
    for (QLineEdit* box : {w->txtWidth, w->txtTxtTbl}) {
        const QString before = box->text();
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, "9");
        EXPECT_EQ(box->text(), before);
    }
    w->close();
    EXPECT_EQ(written().TextTable, QString(256, u'a'));

    start();
    QTest::keyClick(w->txtTxtTbl, Qt::Key_Backspace);
    EXPECT_EQ(w->txtTxtTbl->text().size(), 255);
    // Once a short value is back, the width box takes three characters again.
    w->cmdSetInit->click();
    w->txtWidth->clear();
    QTest::keyClicks(w->txtWidth, "12345");
    EXPECT_EQ(w->txtWidth->text(), "123");
}

TEST_F(MainFixture, ClosingClosesTheTextViewFirstAndWritesOnce) {
    start();
    textView.loaded = true;
    w->cmdExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(textView.closed, 1);
    EXPECT_TRUE(QFile::exists(iniPath()));
}

TEST_F(MainFixture, DefaultsButtonResetsControlsAndSliderOnly) {
    start();
    state.settings.FontSize = 20;
    w->txtWidth->setText("5");
    w->chkBlue->setChecked(false);
    w->picSlider->moveTo(0, 900);
    w->picSlider->showRange();
    w->cmdSetInit->click();
    EXPECT_EQ(w->txtWidth->text(), "70");
    EXPECT_TRUE(w->chkBlue->isChecked());
    EXPECT_EQ(w->picSlider->model().left(0), 0);
    EXPECT_EQ(w->txtSlider[0]->text(), "0");
    EXPECT_EQ(state.settings.FontSize, 20);
}

TEST_F(MainFixture, CommandLineOpensAPictureOrATextFile) {
    const QString jpg = test::dataFile("good/grad64x48.jpg");
    QFile::copy(jpg, dir.filePath("a picture.jpg"));
    start(QStringLiteral("\"") + dir.filePath("a picture.jpg") + "\"");
    EXPECT_EQ(w->windowTitle(), "a picture.jpg - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(64, 48));
    EXPECT_EQ(state.PicturePath, dir.filePath("a picture.jpg"));
    w.reset();

    QFile text(dir.filePath("art.TXT"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    start(dir.filePath("art.TXT"));
    EXPECT_EQ(textView.read, QStringList{dir.filePath("art.TXT")});
    EXPECT_TRUE(state.PicturePath.isEmpty());
    EXPECT_FALSE(w->picBord->hasPicture());
}

TEST_F(MainFixture, MissingCommandLineFileIsSilentButProposedByTheOpenDialog) {
    start(dir.filePath("gone.jpg"));
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_EQ(state.PicturePath, dir.filePath("gone.jpg"));
    w->cmdRead->click();
    ASSERT_EQ(fileDialog.requests.size(), 1);
    EXPECT_EQ(fileDialog.requests[0].name, "gone.jpg");
    EXPECT_EQ(fileDialog.requests[0].folder, dir.path());
    EXPECT_EQ(fileDialog.requests[0].title, "入力ﾌｧｲﾙの選択");
    // The pictures of the first filter (selected), other pictures Qt reads, then every file.
    const QList<platform::FileFilter>& filters = fileDialog.requests[0].filters;
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0].description, "画像ﾌｧｲﾙ(bmp,jpg,gif,ico)");
    EXPECT_EQ(filters[1].patterns, "*.png;*.webp;*.tif;*.tiff");
    EXPECT_EQ(filters[2].patterns, "*.*");
}

TEST_F(MainFixture, OpenLoadsAndAFailedLoadKeepsThePicture) {
    start();
    fileDialog.answers = {
        {test::dataFile("good/px6x4.bmp"), 1}, {test::dataFile("bad/text.bmp"), 2}, {QString(), 1}};
    w->mnuFileOpen->trigger();
    EXPECT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));
    state.TextPath = "/t.txt";
    w->mnuFileOpen->trigger();
    EXPECT_EQ(messenger.lastText(), "text.bmp ファイルの形式には対応しておりません。");
    EXPECT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));
    EXPECT_EQ(state.TextPath, "/t.txt");
    EXPECT_EQ(state.PicturePath, test::dataFile("bad/text.bmp"));
    w->mnuFileOpen->trigger(); // cancelled: nothing changes
    EXPECT_EQ(state.PicturePath, test::dataFile("bad/text.bmp"));
    EXPECT_EQ(messenger.shown.size(), 1);
}

TEST_F(MainFixture, APictureOverTheMemoryLimitGetsTheMemoryMessage) {
    start();
    fileDialog.answers = {{test::dataFile("bad/jpeg_progressive_23170_square.jpg"), 1}};
    w->mnuFileOpen->trigger();
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.lastText(),
              "jpeg_progressive_23170_square.jpg メモリ不足のため、読み込めません。");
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
    f.write(test::progressiveJpeg(4096, 4096, 1, 883));
    f.close();
    start();
    open(test::dataFile("good/px6x4.bmp"));
    ASSERT_EQ(w->windowTitle(), "px6x4.bmp - Zumbrel");

    messenger.answers = {platform::MsgAnswer::Ok};
    bool enabledDuringLoad = true;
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

    w->txtWidth->setText("123");
    QTimer::singleShot(0, w.get(), [&] { w->closeFromSystem(); });
    open(slow);
    EXPECT_EQ(messenger.shown.size(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->picBord->picture().size(), QSize(6, 4));
    EXPECT_EQ(written().TextWidth, 123);
}

TEST_F(MainFixture, DropLoadsTheFirstFileAndTextReloadsTheCurrentOne) {
    start();
    textView.loaded = true;
    state.TextPath = "/t.txt";
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(test::dataFile("good/grad64x48.gif")),
                   QUrl::fromLocalFile(test::dataFile("good/px6x4.png"))});
    drop(w->picBord, &files);
    EXPECT_EQ(w->windowTitle(), "grad64x48.gif - Zumbrel");
    EXPECT_TRUE(state.TextPath.isEmpty());
    EXPECT_EQ(textView.captionResets, 1);

    // A dropped piece of text carries no files: the current picture is read again.
    w->picBord->clearArea();
    w->picBord->area().AreaX1 = 1, w->picBord->area().AreaY1 = 1;
    w->picBord->setAreaEnd(20, 20);
    ASSERT_TRUE(w->picBord->area().AreaFlg);
    QMimeData text;
    text.setText("hello");
    drop(w->picBord->bar(0), &text);
    EXPECT_FALSE(w->picBord->area().AreaFlg);
    EXPECT_EQ(state.PicturePath, test::dataFile("good/grad64x48.gif"));

    state.PicturePath.clear();
    drop(picture(), &text);
    EXPECT_FALSE(w->picBord->hasPicture());
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
}

TEST_F(MainFixture, CutCopyPasteGoThroughTheClipboard) {
    start();
    QClipboard* clip = QGuiApplication::clipboard();
    clip->setText("untouched");
    w->mnuEditCut->trigger(); // no picture: nothing happens
    EXPECT_EQ(clip->text(), "untouched");

    open(test::dataFile("good/px6x4.png"));
    const QImage original = w->picBord->picture();
    w->mnuEditCut->trigger();
    EXPECT_FALSE(w->picBord->hasPicture());
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
    EXPECT_TRUE(state.PicturePath.isEmpty());
    EXPECT_EQ(clip->image().convertToFormat(QImage::Format_RGB32), original);

    w->mnuEditPaste->trigger();
    EXPECT_EQ(w->picBord->picture(), original);
    EXPECT_EQ(w->windowTitle(), "Zumbrel");
    w->mnuEditCopy->trigger();
    EXPECT_EQ(clip->image().convertToFormat(QImage::Format_RGB32), original);
}

TEST_F(MainFixture, AreaIsDraggedOnThePictureAndEdgesMoveWithTheBars) {
    start();
    open(test::dataFile("good/grad64x48.jpg"));
    QWidget* pic = picture();
    test::mouse(pic, QEvent::MouseButtonPress, {50, 40}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(pic, QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(w->picBord->bar(0)->isVisible());
    EXPECT_TRUE(w->picBord->blinkTimer()->isActive());
    test::mouse(pic, QEvent::MouseButtonRelease, {10, 5}, Qt::LeftButton, Qt::NoButton);
    const AreaModel& a = w->picBord->area();
    EXPECT_TRUE(a.AreaFlg);
    EXPECT_EQ(QRect(QPoint(a.AreaX1, a.AreaY1), QPoint(a.AreaX2, a.AreaY2)),
              QRect(QPoint(10, 5), QPoint(50, 40)));
    EXPECT_EQ(w->picBord->bar(1)->geometry(), QRect(10, 37, 40, 3));

    // The right bar dragged past the left edge stops one pixel right of it.
    QWidget* right = w->picBord->bar(3);
    test::mouse(right, QEvent::MouseButtonPress, {1, 10}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(right, QEvent::MouseMove, {-60, 10}, Qt::NoButton, Qt::LeftButton);
    test::mouse(right, QEvent::MouseButtonRelease, {1, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(a.AreaX2, 11);

    // A right-button drag creates nothing; a left click clears the area.
    test::mouse(pic, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    test::mouse(pic, QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(a.AreaFlg);
    test::mouse(pic, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(pic, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(a.AreaFlg);
    EXPECT_FALSE(w->picBord->bar(0)->isVisible());
    EXPECT_FALSE(w->picBord->blinkTimer()->isActive());
}

TEST_F(MainFixture, BlinkAlternatesTheTwoSystemColours) {
    start();
    // One tick of the outline's timer each, without waiting for it.
    const auto tick = [this] { QMetaObject::invokeMethod(w->picBord->blinkTimer(), "timeout"); };
    tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->picBord->bar(i)->colourCode, settings::kButtonShadow);
    tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->picBord->bar(i)->colourCode, settings::kButtonHighlight);
}

TEST_F(MainFixture, DraggingBeyondTheViewportScrollsByAFifth) {
    start();
    QImage big(2000, 1500, QImage::Format_RGB32);
    big.fill(Qt::gray);
    QGuiApplication::clipboard()->setImage(big);
    w->mnuEditPaste->trigger();
    QScrollBar* h = w->hscBord;
    QScrollBar* v = w->vscBord;
    const QSize view = w->picBord->contentsRect().size();
    EXPECT_EQ(h->maximum(), 2000 - view.width());
    EXPECT_EQ(v->maximum(), 1500 - view.height());
    EXPECT_TRUE(h->isEnabled());
    QWidget* pic = picture();
    test::mouse(pic, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(pic, QEvent::MouseMove, {view.width() + 6.0, view.height() + 3.0}, Qt::NoButton,
                Qt::LeftButton);
    EXPECT_EQ(h->value(), 2);
    EXPECT_EQ(v->value(), 1);
    EXPECT_EQ(pic->pos(), w->picBord->contentsRect().topLeft() - QPoint(2, 1));
    // Beyond the top and left: clamped at the minimum.
    test::mouse(pic, QEvent::MouseMove, {-100, -100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(v->value(), 0);
    test::mouse(pic, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);

    // Dragging a thumb moves the picture before the thumb is let go.
    h->setSliderDown(true);
    h->setSliderPosition(50);
    EXPECT_EQ(pic->x(), w->picBord->contentsRect().left() - 50);
    h->setSliderDown(false);
    h->setValue(0);

    // Arrow keys move by the large step and stop at the limits.
    QTest::keyClick(pic, Qt::Key_Down);
    EXPECT_EQ(v->value(), 32);
    QTest::keyClick(pic, Qt::Key_Up);
    QTest::keyClick(pic, Qt::Key_Up);
    EXPECT_EQ(v->value(), 0);

    // A smaller picture while scrolled: values lowered, bars disabled.
    h->setValue(h->maximum());
    open(test::dataFile("good/px6x4.bmp"));
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(h->maximum(), 0);
    EXPECT_FALSE(h->isEnabled());
    EXPECT_EQ(pic->pos(), w->picBord->contentsRect().topLeft());
}

// A new picture is shown from its top-left corner; the same file read again stays scrolled.
TEST_F(MainFixture, ANewPictureOpensAtItsTopLeftCorner) {
    start();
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
    EXPECT_EQ(picture()->pos(), w->picBord->contentsRect().topLeft());
    scrolled();
    paste(big);
    EXPECT_EQ(at(), QPoint(0, 0)) << "a pasted picture";
    scrolled();
    open(b);
    EXPECT_EQ(at(), QPoint(0, 0)) << "the file after a pasted picture";
}

// The area stays in picture pixels: drawn at any scale it converts to exactly the text of the
// same area drawn at 1:1, and its bars sit on the scaled outline.
TEST_F(MainFixture, AnAreaDrawnAtAnyScaleGivesTheTextOfOneToOne) {
    start();
    QImage pic(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, qRgb(x * 255 / 300, (x * y) % 256, y * 255 / 200));
    paste(pic);
    w->txtWidth->setText("40");
    const QRect area(QPoint(60, 30), QPoint(240, 120)); // picture pixels
    const auto drawAndConvert = [&](double scale) {
        w->picBord->zoomTo(scale);
        QWidget* box = picture();
        test::mouse(box, QEvent::MouseButtonPress, QPointF(area.topLeft()) * scale, Qt::LeftButton,
                    Qt::LeftButton);
        test::mouse(box, QEvent::MouseMove, QPointF(150, 100) * scale, Qt::NoButton,
                    Qt::LeftButton);
        test::mouse(box, QEvent::MouseButtonRelease, QPointF(area.bottomRight()) * scale,
                    Qt::LeftButton, Qt::NoButton);
        const AreaModel& a = w->picBord->area();
        EXPECT_EQ(QRect(QPoint(a.AreaX1, a.AreaY1), QPoint(a.AreaX2, a.AreaY2)), area) << scale;
        w->cmdWrite->click();
        return textView.viewed.isEmpty() ? QString() : textView.viewed.last();
    };
    const QString oneToOne = drawAndConvert(1);
    ASSERT_FALSE(oneToOne.isEmpty());
    for (double scale : {0.5, 1.0 / 3, 2.0}) {
        EXPECT_EQ(drawAndConvert(scale), oneToOne) << scale;
        EXPECT_EQ(picture()->size(), QSize(qRound(300 * scale), qRound(200 * scale)));
        const int k = command::kBarThickness;
        EXPECT_EQ(w->picBord->bar(0)->geometry(),
                  QRect(qRound(60 * scale), qRound(30 * scale), qRound(180 * scale), k));
        EXPECT_EQ(w->picBord->bar(3)->geometry(),
                  QRect(qRound(240 * scale) - k, qRound(30 * scale), k, qRound(90 * scale)));
    }
}

// 1:1 by default; the view menu's keys and Ctrl with the wheel change the scale, and fit mode
// follows the window's size.
TEST_F(MainFixture, ViewScaleKeysAndWheel) {
    start();
    w->activateWindow();
    EXPECT_EQ(w->picBord->scale(), 1.0);
    EXPECT_EQ(w->mnuViewScale->text(), QString::fromUtf8("倍率 100%"));
    paste(test::filled(1200, 800));
    EXPECT_EQ(picture()->size(), QSize(1200, 800));

    const QSize room = w->picBord->contentsRect().size();
    const double fit = std::min(double(room.width()) / 1200, double(room.height()) / 800);
    struct Step {
        QKeySequence keys;
        double scale;
    };
    const Step steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_0), fit},
        {QKeySequence(Qt::CTRL | Qt::Key_1), 1.0},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), 1.5},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), 2.0},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 1.5},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 1.0},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 2.0 / 3},
    };
    for (const Step& step : steps) {
        QTest::keySequence(w.get(), step.keys);
        EXPECT_DOUBLE_EQ(w->picBord->scale(), step.scale) << qPrintable(step.keys.toString());
    }
    EXPECT_EQ(w->mnuViewScale->text(), QString::fromUtf8("倍率 67%"));
    EXPECT_FALSE(w->mnuViewFit->isChecked());

    // Fit mode follows the window; the picture then fits without bars.
    w->mnuViewFit->trigger();
    EXPECT_TRUE(w->mnuViewFit->isChecked());
    w->resize(w->size() + QSize(200, 100));
    QCoreApplication::processEvents();
    const QSize wider = w->picBord->contentsRect().size();
    EXPECT_DOUBLE_EQ(w->picBord->scale(),
                     std::min(double(wider.width()) / 1200, double(wider.height()) / 800));
    EXPECT_FALSE(w->hscBord->isEnabled() && w->vscBord->isEnabled());

    // Ctrl and the wheel zoom about the pointer: the picture point under it stays there.
    w->mnuViewActual->trigger();
    const QPointF at(100, 60); // frame pixels
    const QPointF before = (at - QPointF(picture()->pos())) / w->picBord->scale();
    QWheelEvent wheel(at, w->picBord->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w->picBord, &wheel);
    EXPECT_DOUBLE_EQ(w->picBord->scale(), 1.5);
    const QPointF after = (at - QPointF(picture()->pos())) / w->picBord->scale();
    EXPECT_NEAR(after.x(), before.x(), 1);
    EXPECT_NEAR(after.y(), before.y(), 1);
}

// Held beyond the edge, the pointer goes on scrolling on the timer, a fifth of the overshoot per
// tick, and the area's corner follows; the release or a return inside stops it.
TEST_F(MainFixture, DragScrollingGoesOnWhileThePointerIsHeldOutside) {
    start();
    paste(test::filled(2000, 1500));
    QScrollBar* h = w->hscBord;
    QScrollBar* v = w->vscBord;
    QTimer* hold = w->picBord->dragScrollTimer();
    const auto tick = [hold] { QMetaObject::invokeMethod(hold, "timeout"); };
    const QSize view = w->picBord->contentsRect().size();
    QWidget* pic = picture();
    const AreaModel& a = w->picBord->area();

    test::mouse(pic, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(pic, QEvent::MouseMove, {view.width() + 6.0, view.height() + 3.0}, Qt::NoButton,
                Qt::LeftButton);
    EXPECT_EQ(QPoint(h->value(), v->value()), QPoint(2, 1));
    EXPECT_TRUE(hold->isActive());
    for (int i = 1; i <= 3; ++i) {
        tick();
        EXPECT_EQ(QPoint(h->value(), v->value()), QPoint(2 + 2 * i, 1 + i));
        // The corner stays under the pointer, which the picture moves under.
        EXPECT_EQ(QPoint(a.AreaX2, a.AreaY2),
                  QPoint(view.width() + 6 + 2 * i, view.height() + 3 + i));
    }
    // Further out, faster: 51 pixels beyond the right edge step 11 per tick.
    const QPoint box = pic->pos() - w->picBord->contentsRect().topLeft(); // scrolled offset
    test::mouse(pic, QEvent::MouseMove, QPointF(view.width() + 51 - box.x(), 20 - box.y()),
                Qt::NoButton, Qt::LeftButton);
    const int across = h->value();
    tick();
    EXPECT_EQ(h->value(), across + 11);
    // Back inside: no more scrolling on the timer.
    test::mouse(pic, QEvent::MouseMove, QPointF(20, 20) - QPointF(pic->pos()), Qt::NoButton,
                Qt::LeftButton);
    EXPECT_FALSE(hold->isActive());
    test::mouse(pic, QEvent::MouseMove, {-30, -30}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(hold->isActive());
    test::mouse(pic, QEvent::MouseButtonRelease, {-30, -30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(hold->isActive());
}

TEST_F(MainFixture, SliderButtonsAreDraggedIntoTheirBounds) {
    start();
    ToneSlider* s = w->picSlider;
    QWidget* low = s->button(0);
    QWidget* high = s->button(1);
    // Low button dragged far right pushes the high one to the end.
    test::mouse(low, QEvent::MouseButtonPress, {3, 5}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(low, QEvent::MouseMove, {3 + 500, 5}, Qt::NoButton, Qt::LeftButton);
    test::mouse(low, QEvent::MouseButtonRelease, {3, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s->model().left(1), 2055 - 180 - 1);
    EXPECT_EQ(s->model().left(0), 2055 - 180 - 1 - 180);
    // The high button dragged far left pushes the low one to 0.
    test::mouse(high, QEvent::MouseButtonPress, {3, 5}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(high, QEvent::MouseMove, {3 - 500, 5}, Qt::NoButton, Qt::LeftButton);
    test::mouse(high, QEvent::MouseButtonRelease, {3 - 500, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s->model().left(0), 0);
    EXPECT_EQ(s->model().left(1), 180);
    EXPECT_EQ(w->txtSlider[0]->text(), "0");
    EXPECT_EQ(w->txtSlider[1]->text(), "1");
    EXPECT_EQ(high->x(), s->contentsRect().left() + 12);
    // A move with the right button held moves nothing.
    test::mouse(high, QEvent::MouseMove, {100, 5}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(s->model().left(1), 180);
}

// Tab reaches the thumbs; the arrow keys move the focused one a tone level, ten with Shift,
// pushing the other as a drag does.
TEST_F(MainFixture, SliderThumbsTakeTheFocusByTabAndStepByKeys) {
    start();
    w->activateWindow();
    ToneSlider* s = w->picSlider;
    QWidget* low = s->button(0);
    QWidget* high = s->button(1);
    w->txtWidth->setFocus();
    for (int i = 0; i < 20 && QApplication::focusWidget() != low; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), low);
    QTest::keyClick(low, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), high);

    QSignalSpy viewed(s, &ToneSlider::viewed);
    struct Case {
        QWidget* thumb;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        command::ToneRange after;
    };
    const Case cases[] = {
        {low, Qt::Key_Right, Qt::NoModifier, {1, 255}},
        {low, Qt::Key_Up, Qt::ShiftModifier, {11, 255}},
        {low, Qt::Key_Left, Qt::NoModifier, {10, 255}},
        {high, Qt::Key_Down, Qt::ShiftModifier, {10, 245}},
        {high, Qt::Key_Left, Qt::NoModifier, {10, 244}},
        {high, Qt::Key_Right, Qt::NoModifier, {10, 245}},
    };
    for (const Case& c : cases) {
        QTest::keyClick(c.thumb, c.key, c.mods);
        EXPECT_EQ(s->model().levels().lo, c.after.lo) << c.key;
        EXPECT_EQ(s->model().levels().hi, c.after.hi) << c.key;
    }
    EXPECT_EQ(viewed.size(), std::size(cases));
    EXPECT_EQ(w->txtSlider[0]->text(), s->model().lowText());
    EXPECT_EQ(low->x(), s->contentsRect().left() + platform::twipsToPixelsX(s->model().left(0)));
    EXPECT_EQ(QApplication::focusWidget(), high) << "the arrows never move the focus";
}

TEST_F(MainFixture, DisabledDuringARunExceptExitHelpAndScrollBars) {
    start();
    QImage large(9000, 7000, QImage::Format_RGB32);
    large.fill(qRgb(90, 140, 200));
    QGuiApplication::clipboard()->setImage(large);
    w->mnuEditPaste->trigger();
    w->txtWidth->setText("999");
    messenger.answers = {platform::MsgAnswer::Ok};
    bool seen = false;
    // Fires at the first moment the run lets events through; the exit then stops the run.
    QTimer::singleShot(0, w.get(), [&] {
        seen = true;
        EXPECT_FALSE(w->picCmdTray->isEnabled());
        EXPECT_FALSE(w->picBord->isEnabled());
        EXPECT_FALSE(w->mnuFileOpen->isEnabled());
        EXPECT_FALSE(w->mnuEdit->menuAction()->isEnabled());
        EXPECT_FALSE(w->mnuEditPaste->isEnabled());
        EXPECT_TRUE(w->mnuFileExit->isEnabled());
        EXPECT_TRUE(w->mnuHelpVersion->isEnabled());
        EXPECT_TRUE(w->hscBord->isEnabled());
        w->mnuFileExit->trigger();
    });
    w->cmdWrite->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(w->picCmdTray->isEnabled());
    EXPECT_TRUE(w->mnuEditPaste->isEnabled());
}

TEST_F(MainFixture, HelpOpensTheManualOrSaysWhereItIs) {
    QFile manual(dir.filePath("Manual.txt"));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    start({}, manual.fileName());
    w->mnuHelpTopic->trigger();
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0].toLocalFile(), manual.fileName());
    EXPECT_TRUE(messenger.shown.isEmpty());
    manual.remove();
    w->mnuHelpTopic->trigger();
    EXPECT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(messenger.lastText(), "付属の Manual.txt を読んで下さい。");
}

TEST_F(MainFixture, MenusCarryTheirAccessKeysAndShortcuts) {
    start();
    EXPECT_EQ(w->mnuFileOpen->text(), "開く(&O)");
    EXPECT_EQ(w->mnuFileOpen->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(w->mnuEditCut->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(w->mnuEditCopy->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(w->mnuEditPaste->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(w->mnuEdit->title(), "編集(&E)");
    EXPECT_EQ(w->mnuHelpVersion->text(), "ﾊﾞｰｼﾞｮﾝ情報(&A)...");
}

TEST_F(MainFixture, MaximisedWindowReopensMaximisedAndKeepsItsNormalRectangle) {
    settings::Settings s;
    s.MainWindow = {1500, 3000, 7500, 6000, 2};
    writeSettings(iniPath(), s);
    start();
    EXPECT_TRUE(w->isMaximized());
    w->close();
    EXPECT_EQ(written().MainWindow, s.MainWindow);
}

TEST_F(MainFixture, DoubleClickOnAPaletteLabelSortsItOrWarns) {
    start();
    w->txtTxtTbl->setText(QStringLiteral("a国b"));
    QTest::mouseDClick(w->lblTxtTbl, Qt::LeftButton);
    EXPECT_EQ(messenger.lastText(), "全角文字\"国\"が含まれています。");
    EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(w->txtTxtTbl->text(), QStringLiteral("a国b"));

    w->txtTxtTbl->setText(QStringLiteral(" .#"));
    QTest::mouseDClick(w->lblTxtTbl, Qt::LeftButton);
    EXPECT_EQ(w->txtTxtTbl->text(), QStringLiteral("#. "));
    w->txtTxtZenTbl->setText(QStringLiteral("a"));
    QTest::mouseDClick(w->lblTxtZenTbl, Qt::LeftButton);
    EXPECT_EQ(w->txtTxtZenTbl->text(), QStringLiteral("aa"));
}
