#include "main_fixture.h"

#include "mainwindow/launcher_port.h"
#include "mainwindow/live_convert.h"
#include "mainwindow/tone_slider.h"
#include "platform/text_renderer.h"
#include "settings/live_setting.h"
#include "textview/fom_text_view.h"
#include "textview/text_view_launcher.h"
#include "textview/text_view_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using zumbrel::command::SliderModel;
using zumbrel::test::large;
using zumbrel::test::MainFixture;

namespace {

// Runs events until no live run is under way or due.
void settle(fomMain& w) {
    do
        QCoreApplication::processEvents();
    while (w.live().pending());
}

// The large picture at 999 columns: a run that lets events through.
void slowState(fomMain& w) {
    QGuiApplication::clipboard()->setImage(large());
    w.mnuEditPaste->trigger();
    w.txtWidth->setText("999");
}

// Calls f once, at the first moment a live run lets events through.
void duringTheRun(fomMain& w, std::function<void()> f) {
    auto* poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, poll, [&w, poll, f] {
        if (!w.live().running()) return;
        poll->deleteLater();
        poll->stop();
        f();
    });
    poll->start(0);
}

class LiveFixture : public MainFixture {
protected:
    std::unique_ptr<textview::TextViewLauncher> launcher;
    std::unique_ptr<LauncherPort> port;

    void TearDown() override { w.reset(); }

    // With the real text view in place of the recording one.
    void startWithView() {
        launcher = std::make_unique<textview::TextViewLauncher>(
            state, services, comDlg, [this] { return w->workPicture(); });
        port = std::make_unique<LauncherPort>(*launcher);
        viewPort = port.get();
        start();
    }

    void settle() { ::settle(*w); }

    // The colours of the settings, as a cancelled colour dialog leaves them, on the open view.
    void applyColours(textview::fomTextView& view) {
        services.runDialog = [](QDialog& d) {
            d.reject();
            return int(QDialog::Rejected);
        };
        view.mnuEditColor->trigger();
    }

    // A drag of the low slider button by dx pixels in steps, events run after each step.
    void dragLowButton(int dx, int steps) {
        QWidget* b = w->picSlider->button(SliderModel::LowBtn);
        const QPointF at(2, 4);
        test::mouse(b, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i) {
            // The button follows the pointer: each move is dx / steps from where it now is.
            test::mouse(b, QEvent::MouseMove, at + QPointF(double(dx) / steps, 0), Qt::NoButton,
                        Qt::LeftButton);
            settle();
        }
        test::mouse(b, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
    }
};

} // namespace

TEST_F(LiveFixture, TheViewFollowsTheSliderAndTheWidthInPlaceAsTheCommandWouldShowIt) {
    startWithView();
    open(test::dataFile("good/grad64x48.jpg"));
    w->txtWidth->setText("200");
    EXPECT_FALSE(w->mnuEditLive->isChecked());
    settle();
    EXPECT_EQ(launcher->window(), nullptr); // off: nothing converts by itself

    w->activateWindow();
    w->txtWidth->setFocus();
    QTest::keyClick(w->txtWidth, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(w->mnuEditLive->isChecked());
    settle();
    textview::fomTextView* view = launcher->window();
    ASSERT_NE(view, nullptr); // opened once, by the first live run
    const QString first = view->viewText();
    EXPECT_FALSE(first.isEmpty());
    view->resize(300, 200);
    settle();
    view->vscView->setValue(40);
    view->hscView->setValue(30);
    // Back at the width box (offscreen, the first showing took the focus whatever was asked).
    w->activateWindow();
    w->txtWidth->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), w->txtWidth);

    dragLowButton(40, 4);
    EXPECT_NE(view->viewText(), first);
    w->txtWidth->selectAll();
    QTest::keyClicks(w->txtWidth, "180");
    settle();

    EXPECT_EQ(launcher->window(), view); // the same window throughout
    EXPECT_EQ(view->vscView->value(), 40);
    EXPECT_EQ(view->hscView->value(), 30);
    EXPECT_EQ(QApplication::focusWidget(), w->txtWidth); // updates in place take no focus
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_EQ(view->viewText().indexOf(QStringLiteral("\r\n")), 180);

    // The convert command on the same state gives the same text and the same rendering: in plain
    // colours (drawn in steps between events) and filled with the picture (drawn at once).
    for (const qint32 fore : {settings::kButtonText, settings::PictureColor}) {
        state.settings.ForeColor = fore;
        applyColours(*view);
        w->mnuEditLive->setChecked(true);
        dragLowButton(-10, 2);
        const QString live = view->viewText();
        const QImage liveRendering = view->picCopyBuf->picture();
        w->mnuEditLive->setChecked(false);
        w->cmdWrite->click();
        EXPECT_EQ(view->viewText(), live);
        EXPECT_EQ(view->picCopyBuf->picture(), liveRendering) << fore;
    }

    // A rendering in steps leaves the former one on show until it is whole (no blank frame), and
    // gives way to any drawing that comes after it.
    state.settings.ForeColor = settings::kButtonText;
    applyColours(*view);
    const QImage shown = view->picCopyBuf->picture();
    view->showTextInSteps(QStringLiteral("#"));
    EXPECT_TRUE(view->rendering());
    EXPECT_EQ(view->picCopyBuf->picture(), shown);
    view->showText(QStringLiteral("@@"));
    EXPECT_FALSE(view->rendering());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->picCopyBuf->picture(),
              *platform::renderText(QStringLiteral("@@"), state.settings, w->workPicture()));
}

TEST_F(MainFixture, ChangesFasterThanRunsAreCoalescedAndTheLastStateWins) {
    start();
    open(test::dataFile("good/grad64x48.jpg"));
    w->mnuEditLive->trigger();
    settle(*w);
    ASSERT_EQ(textView.viewed.size(), 1);

    // Changes within one round of events: one run, on the last state.
    for (const char* width : {"10", "20", "33"})
        w->txtWidth->setText(width);
    w->picSlider->moveTo(SliderModel::LowBtn, 400);
    w->picSlider->showRange();
    w->chkReverce->setChecked(true);
    w->picBord->area().AreaX1 = 5, w->picBord->area().AreaY1 = 4;
    w->picBord->setAreaEnd(40, 30);
    settle(*w);
    ASSERT_EQ(textView.viewed.size(), 2);
    EXPECT_EQ(textView.viewed[1].indexOf(QStringLiteral("\r\n")), 33);

    // A change while a run lets events through: that run is dropped and the new state runs.
    slowState(*w);
    bool changedDuringRun = false;
    duringTheRun(*w, [&] {
        changedDuringRun = true;
        w->txtWidth->setText("998");
    });
    settle(*w);
    ASSERT_TRUE(changedDuringRun);
    ASSERT_EQ(textView.viewed.size(), 3);

    w->mnuEditLive->setChecked(false);
    w->cmdWrite->click();
    ASSERT_EQ(textView.viewed.size(), 4);
    EXPECT_EQ(textView.viewed[3], textView.viewed[2]);
    EXPECT_EQ(textView.viewed[2].indexOf(QStringLiteral("\r\n")), 998);
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(MainFixture, ASliderMoveDuringARunLetsThatRunShowAndThenTheLatestRangeRuns) {
    start();
    w->mnuEditLive->trigger();
    slowState(*w);
    settle(*w);
    const qsizetype before = textView.viewed.size();

    // A drag: each run is shown, so the view follows however long a run takes. (A change of
    // channels reads the picture again: a run long enough to let events through.)
    w->chkRed->setChecked(false);
    bool movedDuringRun = false;
    duringTheRun(*w, [&] {
        movedDuringRun = true;
        w->picSlider->moveTo(SliderModel::LowBtn, 300);
        w->picSlider->showRange();
    });
    settle(*w);
    ASSERT_TRUE(movedDuringRun);
    ASSERT_EQ(textView.viewed.size(), before + 2);

    w->mnuEditLive->setChecked(false);
    w->cmdWrite->click();
    ASSERT_EQ(textView.viewed.size(), before + 3);
    EXPECT_EQ(textView.viewed[before + 2], textView.viewed[before + 1]);
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(MainFixture, RefusedStatesShowNothingWhileLiveAndTheirMessageOnTheCommand) {
    start();
    open(test::dataFile("good/grad64x48.jpg"));
    w->mnuEditLive->trigger();
    settle(*w);
    ASSERT_EQ(textView.viewed.size(), 1);
    struct Case {
        std::function<void()> refuse, restore;
        QString message;
    };
    PictureFrame* f = w->picBord;
    const Case cases[] = {
        {[&] { w->txtTxtTbl->setText({}); }, [&] { w->txtTxtTbl->setText(" .#"); },
         "半角文字パレットの設定が必要です"},
        {[&] { w->txtWidth->setText("x"); }, [&] { w->txtWidth->setText("70"); },
         "桁数の設定が不正です"},
        {[&] {
             for (QCheckBox* b : {w->chkRed, w->chkGreen, w->chkBlue})
                 b->setChecked(false);
         },
         [&] { w->chkRed->setChecked(true); }, "少なくとも R,G,B の何れかにチェックが必要です"},
        {[&] {
             f->area().AreaX1 = 100, f->area().AreaY1 = 10;
             f->setAreaEnd(120, 20);
         },
         [&] { f->clearArea(); }, "選択範囲が不正です"},
    };
    for (const Case& c : cases) {
        const qsizetype before = textView.viewed.size();
        c.refuse();
        settle(*w);
        EXPECT_TRUE(messenger.shown.isEmpty()) << c.message.toStdString();
        EXPECT_EQ(textView.viewed.size(), before) << c.message.toStdString();
        w->cmdWrite->click();
        ASSERT_EQ(messenger.shown.size(), 1) << c.message.toStdString();
        EXPECT_EQ(messenger.lastText(), c.message);
        messenger.shown.clear();
        c.restore();
        settle(*w);
        EXPECT_EQ(textView.viewed.size(), before + 1) << c.message.toStdString();
    }
}

TEST_F(MainFixture, ACloseDuringALiveRunAsksNothingAndCloses) {
    start();
    slowState(*w);
    bool closedDuringRun = false;
    duringTheRun(*w, [&] {
        closedDuringRun = true;
        w->mnuFileExit->trigger();
    });
    w->mnuEditLive->trigger();
    settle(*w);
    ASSERT_TRUE(closedDuringRun);
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(textView.viewed.isEmpty());
    EXPECT_EQ(written().TextWidth, 999);
}

TEST_F(MainFixture, TheLiveSettingSurvivesARestartInItsOwnFile) {
    const QString livePath = dir.filePath("ZumbrelLive.ini");
    for (const bool on : {true, false}) {
        start();
        EXPECT_EQ(w->mnuEditLive->isChecked(), !on);
        EXPECT_EQ(w->mnuEditLive->text(), "自動変換(&L)");
        w->activateWindow();
        w->txtWidth->setFocus();
        QTest::keyClick(w->txtWidth, Qt::Key_L, Qt::ControlModifier);
        EXPECT_EQ(w->mnuEditLive->isChecked(), on);
        w->close();
        QFile file(livePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), settings::liveSettingBytes(on));
        // The settings file keeps its fixed form.
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), settings::iniBytes(written()));
        w.reset();
    }
    start();
    EXPECT_FALSE(w->mnuEditLive->isChecked());
}

TEST_F(MainFixture, TheModeIsKeptInTheLiveFileAndLiveConversionFollowsIt) {
    const QString livePath = dir.filePath("ZumbrelLive.ini");
    start();
    ASSERT_EQ(w->cboMode->currentIndex(), 0);
    EXPECT_EQ(w->cboMode->itemText(1), "トレース");
    w->mnuEditLive->trigger();
    open(test::dataFile("good/photo_160x120.jpg"));
    w->txtWidth->setText("40");
    settle(*w);
    ASSERT_FALSE(textView.viewed.isEmpty());
    const QString tone = textView.viewed.last();
    // By keyboard: the control takes the focus and the arrow keys step through the modes.
    w->activateWindow();
    w->cboMode->setFocus();
    QTest::keyClick(w->cboMode, Qt::Key_Down);
    ASSERT_EQ(w->cboMode->currentIndex(), 1);
    settle(*w);
    EXPECT_NE(textView.viewed.last(), tone);
    w->close();
    QFile file(livePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings::liveSettingBytes(true, engine::ConvertMode::Trace));
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), settings::iniBytes(written()));
    w.reset();
    start();
    EXPECT_EQ(w->cboMode->currentIndex(), 1);
}
