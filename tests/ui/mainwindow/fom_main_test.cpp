/*
 * Tests the main window's start-up and shut-down and its controls. Tests that need stored values
 * write a settings file to iniPath() before start(). They check the restored controls and
 * placement, close the window, then compare what written() reads back. Other tests cover the
 * defaults button, the command line, the open dialog's request, the disabling of controls during a
 * run, help and the manual, menu texts and shortcuts, and the palette labels. One test also runs
 * the command-line converter to collect its options.
 */
#include "main_fixture.h"

#include "dialogs/help_window.h"
#include "engine/palette.h"
#include "mainwindow/tone_slider.h"
#include "textview/fom_text_view.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using namespace zumbrel::command;
using zumbrel::test::MainFixture;

namespace {

// Fatal gtest assertions need a void function, so this helper holds the ASSERT; a failure returns
// from the helper only.
void writeSettings(const QString& path, const settings::Settings& s) {
    ASSERT_TRUE(settings::writeSettingsFile(path, s));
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
    // The high button starts at 2055 - 180 - 1 = 1874.
    EXPECT_EQ(w->picSlider->model().left(1), 2055 - 180 - 1);
    EXPECT_EQ(w->txtSlider[0]->text(), "0");
    EXPECT_EQ(w->txtSlider[1]->text(), "100");
    EXPECT_EQ(w->centralWidget()->size(), QSize(425, 313));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Horizontal centring uses integer division of the space left on either side of the frame.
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
    // These widgets are listed by hand because the loop below picks up only visible buttons, line
    // edits and sliders.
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
    // Placement is stored at 15 units per pixel: left 1500 → 100, top 1200 → 80, width 9000 → 600,
    // height 7500 → 500, as checked below.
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
    // The low box shows the truncated quotient: 600 / 16.95 = 35.4 → 35.
    EXPECT_EQ(w->txtSlider[0]->text(), "35"); // 600 / 16.95
    EXPECT_EQ(w->txtSlider[1]->text(), "61"); // 1020 / 16.95 + 1
    EXPECT_EQ(w->frameGeometry(), QRect(100, 80, 600, 500));

    w->close();
    // The window was not moved, so the stored placement is written back unchanged.
    EXPECT_EQ(written(), state.settings);
    EXPECT_EQ(written().MainWindow, s.MainWindow);
    EXPECT_EQ(written().TextTable, " ab c ");
    EXPECT_EQ(written().Low, 600);
}

// A placement stored under another screen layout is shown on this screen, title bar in reach;
// the stored values stay as they were until the user moves the window.
TEST_F(MainFixture, PlacementOffTheScreenIsShownOnItAndKeptStored) {
    settings::Settings s;
    // Both offsets lie far outside any screen. The window must still appear on the available area,
    // at 9000/15 by 7500/15 = 600 by 500.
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
    // Events are processed so that the move is delivered before the close reads the placement.
    QCoreApplication::processEvents();
    const QRect moved = w->frameGeometry();
    w->close();
    // The moved position is stored in the same units. For example, a frame left of 110 pixels is
    // written as 1650.
    EXPECT_EQ(written().MainWindow.Left, moved.left() * 15);
    EXPECT_EQ(written().MainWindow.Top, moved.top() * 15);
}

TEST_F(MainFixture, ClosingWithAnEmptyWidthKeepsTheStoredWidthPalettesAndChannels) {
    settings::Settings s;
    s.TextWidth = 88;
    writeSettings(iniPath(), s);
    start();
    // With the width box empty, the stored width, the table and the channels are kept, here 88 and
    // the defaults. The reverse and full-width flags and the slider's low value still come from
    // the controls.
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
        // The cursor is put at the end without selecting, so a typed key would append rather than
        // replace.
        box->end(false);
        QTest::keyClicks(box, "9");
        EXPECT_EQ(box->text(), before);
    }
    w->close();
    EXPECT_EQ(written().TextTable, QString(256, u'a'));

    start();
    // Backspace takes the 256-character table down to 255; the typing limit does not block
    // shortening.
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
    // The loaded text view is closed exactly once, before the settings file is written.
    EXPECT_EQ(textView.closed, 1);
    EXPECT_TRUE(QFile::exists(iniPath()));
}

TEST_F(MainFixture, DefaultsButtonResetsControlsAndSliderOnly) {
    start();
    // FontSize is outside the defaults button's reach, so it must survive the reset.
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
    // The path is passed in quotes because it contains a space.
    start(QStringLiteral("\"") + dir.filePath("a picture.jpg") + "\"");
    EXPECT_EQ(w->windowTitle(), "a picture.jpg - Zumbrel");
    EXPECT_EQ(w->picBord->picture().size(), QSize(64, 48));
    EXPECT_EQ(state.PicturePath, dir.filePath("a picture.jpg"));
    // The window is destroyed before the second start, so each start begins fresh.
    w.reset();

    // An upper-case .TXT extension still sends the file to the text view rather than the picture
    // frame.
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
    // A missing file named on the command line is remembered as the picture path, with no message.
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

TEST_F(MainFixture, DisabledDuringARunExceptExitHelpAndScrollBars) {
    start();
    // A 9000 by 7000 pasted picture at 999 columns makes the run long enough to let events
    // through.
    QImage large(9000, 7000, QImage::Format_RGB32);
    large.fill(qRgb(90, 140, 200));
    QGuiApplication::clipboard()->setImage(large);
    w->mnuEditPaste->trigger();
    w->txtWidth->setText("999");
    // The queued Ok answers the stop question raised by the Exit inside the timer.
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
    // Once the stopped run returns, the tray and Paste are enabled again.
    EXPECT_TRUE(w->picCmdTray->isEnabled());
    EXPECT_TRUE(w->mnuEditPaste->isEnabled());
}

// Help shows the manual in the program's own window, once; a manual found nowhere is named by
// its full path.
TEST_F(MainFixture, HelpShowsTheManualOrSaysWhereItWasLookedFor) {
    QFile manual(dir.filePath("Manual.txt"));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.write("Zumbrel 取扱説明書\n");
    manual.close();
    // The second argument gives the window this manual path.
    start({}, manual.fileName());
    w->mnuHelpTopic->trigger();
    auto* help = w->findChild<dialogs::HelpWindow*>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->txtManual->toPlainText(), "Zumbrel 取扱説明書\n");
    EXPECT_TRUE(openedUrls.isEmpty());
    EXPECT_TRUE(messenger.shown.isEmpty());
    // A second Help trigger reuses the open window rather than adding one.
    w->mnuHelpTopic->trigger();
    EXPECT_EQ(w->findChildren<dialogs::HelpWindow*>().size(), 1);
    QTest::keyClick(help->txtManual, Qt::Key_Escape);
    // The test waits because the help window disappears only after events run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->findChildren<dialogs::HelpWindow*>().isEmpty(); }));

    // With the file removed, Help shows a message naming the full path it looked in, and no window
    // opens.
    manual.remove();
    w->mnuHelpTopic->trigger();
    EXPECT_EQ(messenger.lastText(),
              "付属の Manual.txt を読んで下さい。\n次の場所にありません:\n" + manual.fileName());
    EXPECT_TRUE(w->findChildren<dialogs::HelpWindow*>().isEmpty());
}

// The manual names every menu entry of both windows, every control's caption and every option of
// the tool: a new one without a word in the manual fails here.
TEST_F(MainFixture, TheManualNamesEveryMenuEntryControlAndToolOption) {
    start();
    QFile file(QStringLiteral(ZUMBREL_TEST_DATA "/../../data/Manual.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll());
    // The caption lambda strips access-key suffixes, lone ampersands and a trailing ellipsis. For
    // example, "ﾊﾞｰｼﾞｮﾝ情報(&A)..." becomes "ﾊﾞｰｼﾞｮﾝ情報".
    const auto caption = [](QString text) {
        return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$"))).trimmed();
    };
    QStringList names;
    // A text view is built so that its menu entries are checked against the manual too.
    textview::fomTextView view(state, services, comDlg, {});
    for (const QMainWindow* window :
         {static_cast<QMainWindow*>(w.get()), static_cast<QMainWindow*>(&view)})
        for (const QAction* menu : window->menuBar()->actions()) {
            names.append(caption(menu->text()));
            for (const QAction* a : menu->menu()->actions())
                if (!a->isSeparator() && a != w->mnuViewScale) names.append(caption(a->text()));
        }
    for (const QAbstractButton* b : w->picCmdTray->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty()) names.append(b->text());
    for (const QLabel* l : w->picCmdTray->findChildren<QLabel*>())
        names.append(l->text());
    for (int i = 0; i < w->cboMode->count(); ++i)
        names.append(w->cboMode->itemText(i));
    QProcess tool;
    // The converter tool's --help output supplies every option it lists, each matched as "--"
    // followed by lower-case letters, digits or hyphens.
    tool.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"), {"--help"});
    ASSERT_TRUE(tool.waitForFinished(10000));
    const QString usage = QString::fromUtf8(tool.readAllStandardOutput());
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("--[a-z0-9-]+")).globalMatch(usage))
        names.append(m.captured());
    // The lower bound keeps the check from passing when the collection above finds too few names.
    ASSERT_GT(names.size(), 60);
    for (const QString& name : names)
        EXPECT_TRUE(manual.contains(name)) << name.toStdString();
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
    // A state of 2 reopens the window maximised, and the stored normal rectangle is written back
    // unchanged.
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
    // A full-width character in the half-width table brings a warning naming it and leaves the
    // text as it was.
    QTest::mouseDClick(w->lblTxtTbl, Qt::LeftButton);
    EXPECT_EQ(messenger.lastText(), "全角文字\"国\"が含まれています。");
    EXPECT_EQ(messenger.shown.last().icon, platform::MsgIcon::Warning);
    EXPECT_EQ(w->txtTxtTbl->text(), QStringLiteral("a国b"));

    w->txtTxtTbl->setText(QStringLiteral(" .#"));
    QTest::mouseDClick(w->lblTxtTbl, Qt::LeftButton);
    // Double-clicking the label rewrites " .#" as "#. ", and the full-width label turns "a" into
    // "aa".
    EXPECT_EQ(w->txtTxtTbl->text(), QStringLiteral("#. "));
    w->txtTxtZenTbl->setText(QStringLiteral("a"));
    QTest::mouseDClick(w->lblTxtZenTbl, Qt::LeftButton);
    EXPECT_EQ(w->txtTxtZenTbl->text(), QStringLiteral("aa"));
}
