#include "platform/text_drawing.h"
#include "platform/twips.h"
#include "text_view_fixture.h"
#include "textview/text_view_widgets.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace zumbrel;
using test::TextViewTest;

TEST_F(TextViewTest, ViewShowsTheTextAtItsMeasuredSize) {
    EXPECT_FALSE(launcher.isLoaded());
    const QString art = QString::fromUtf8("#@ ＃\r\n..MM");
    launcher.showText(art);
    ASSERT_TRUE(launcher.isLoaded());
    auto* v = view();
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Text View"));
    // A plain top-level window: window managers skip tool windows when they hand the focus back.
    EXPECT_EQ(v->windowType(), Qt::Window);
    EXPECT_EQ(v->viewText(), art);
    ASSERT_TRUE(v->picCopyBuf->hasPicture());
    EXPECT_EQ(v->picCopyBuf->picture().size(),
              platform::measureText(platform::viewFont(state.settings.FontName, 9), art));
    EXPECT_TRUE(v->picCopyBuf->isVisible());
    EXPECT_EQ(v->picCopyBuf->size(), v->picCopyBuf->picture().size());
    EXPECT_FALSE(v->vscView->isEnabled());
    EXPECT_FALSE(v->hscView->isEnabled());

    launcher.showText(QString());
    EXPECT_FALSE(v->picCopyBuf->hasPicture());
    EXPECT_FALSE(v->picCopyBuf->isVisible());
    EXPECT_EQ(v->vscView->value(), 0);
    EXPECT_EQ(v->vscView->maximum(), 0);
    EXPECT_EQ(launcher.window(), v); // the same window is reused
}

TEST_F(TextViewTest, MenusHaveTheirCaptionsAndShortcuts) {
    launcher.showText(QStringLiteral("x"));
    QStringList got;
    for (QAction* menu : view()->menuBar()->actions()) {
        got << menu->text();
        for (QAction* a : menu->menu()->actions())
            got << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + u'|' + a->shortcut().toString());
    }
    const QStringList want =
        QString::fromUtf8(
            "ﾌｧｲﾙ(&F);開く(&O)|Ctrl+O;上書き保存(&S)|Ctrl+S;名前を付けて保存(&A)|;閉じる(&X)|;"
            "編集(&E);切り取り(&T)|Ctrl+X;ｺﾋﾟｰ(&C)|Ctrl+C;貼り付け(&P)|Ctrl+V;画像形式でｺﾋﾟｰ|;-;"
            "余白除去(&D)|Ctrl+D;-;ﾌｫﾝﾄの設定(&F)...|;色の設定(&L)...|;色付き(&U)|")
            .split(u';');
    EXPECT_EQ(got, want);
}

TEST_F(TextViewTest, KeysScrollWithinBoundsAndMoveTheSurface) {
    launcher.showText(block(300, 200));
    auto* v = view();
    const int h = v->picView->height();
    ASSERT_GT(h, 50);
    const int vmax = v->picCopyBuf->picture().height() - h;
    EXPECT_EQ(v->vscView->maximum(), vmax);
    EXPECT_EQ(v->hscView->maximum(), v->picCopyBuf->picture().width() - v->picView->width());
    EXPECT_EQ(v->vscView->singleStep(), 16);
    EXPECT_EQ(v->vscView->pageStep(), 32);

    QTest::keyClick(v->picView, Qt::Key_PageDown);
    EXPECT_EQ(v->vscView->value(), h);
    EXPECT_EQ(v->picCopyBuf->pos(), QPoint(0, -h));
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(v->picView, Qt::Key_PageDown);
    EXPECT_EQ(v->vscView->value(), vmax);
    QTest::keyClick(v->picView, Qt::Key_Down);
    EXPECT_EQ(v->vscView->value(), vmax);
    v->vscView->setValue(10);
    QTest::keyClick(v->picView, Qt::Key_Up);
    EXPECT_EQ(v->vscView->value(), 0);
    QTest::keyClick(v->picView, Qt::Key_Right);
    QTest::keyClick(v->picView, Qt::Key_Right);
    EXPECT_EQ(v->hscView->value(), 64);
    QTest::keyClick(v->picView, Qt::Key_Left);
    EXPECT_EQ(v->picCopyBuf->pos(), QPoint(-32, 0));
    QTest::keyClick(v->picView, Qt::Key_Home); // not a scrolling key
    EXPECT_EQ(v->picCopyBuf->pos(), QPoint(-32, 0));
}

TEST_F(TextViewTest, ResizingLowersPositionsAndDisablesBarsThatFit) {
    launcher.showText(block(60, 40));
    auto* v = view();
    v->vscView->setValue(v->vscView->maximum());
    const int oldMax = v->vscView->maximum();
    // Shrinking: the maximum grows, the position stays.
    v->resize(v->width(), v->height() - 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->vscView->maximum(), oldMax + 40);
    EXPECT_EQ(v->vscView->value(), oldMax);
    // Enlarging lowers the position to the new maximum.
    v->resize(v->width(), v->height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->vscView->maximum(), oldMax - 60);
    EXPECT_EQ(v->vscView->value(), oldMax - 60);
    EXPECT_EQ(v->picCopyBuf->y(), -(oldMax - 60));
    // Large enough for the text: reset and disabled.
    v->resize(v->picCopyBuf->picture().width() + 100, v->picCopyBuf->picture().height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->vscView->value(), 0);
    EXPECT_FALSE(v->vscView->isEnabled());
    EXPECT_FALSE(v->hscView->isEnabled());
    EXPECT_EQ(v->picCopyBuf->pos(), QPoint(0, 0));
    // The bars sit right of and under the viewport, the corner left empty.
    EXPECT_EQ(v->vscView->geometry(),
              QRect(v->picView->width(), 0, v->vscView->width(), v->picView->height()));
    EXPECT_EQ(v->hscView->geometry(),
              QRect(0, v->picView->height(), v->picView->width(), v->hscView->height()));
    EXPECT_EQ(v->vscView->width(), platform::twipsToPixelsX(255));
}

TEST_F(TextViewTest, PlacementIsOfTheWholeWindowCentredFirstThenRestored) {
    const auto twipsOf = [](const QRect& r) {
        return QRect(qRound(platform::pixelsToTwipsX(r.x())),
                     qRound(platform::pixelsToTwipsY(r.y())),
                     qRound(platform::pixelsToTwipsX(r.width())),
                     qRound(platform::pixelsToTwipsY(r.height())));
    };
    launcher.showText(QStringLiteral("x"));
    auto* v = view();
    ASSERT_NE(v->frameGeometry(), v->geometry()); // the platform draws a frame
    // The design size is the outer size.
    EXPECT_EQ(v->frameGeometry().size(), platform::twipsToPixels(0, 0, 6390, 4845).size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(v->frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(v->frameGeometry().center().y(), screen.center().y(), 1);

    v->setGeometry(100, 120, 500, 300);
    const QRect outer = v->frameGeometry();
    launcher.closeWindow();
    EXPECT_FALSE(launcher.isLoaded());
    const settings::Placement& p = state.settings.TextWindow;
    EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), twipsOf(outer));
    EXPECT_EQ(p.State, 0);

    // Reopening (the load step runs, whatever follows) puts it back exactly, so nothing drifts.
    for (int round = 0; round < 2; ++round) {
        launcher.loadTextFile(path("missing.txt"));
        ASSERT_TRUE(launcher.isLoaded());
        EXPECT_EQ(view()->geometry(), QRect(100, 120, 500, 300));
        launcher.closeWindow();
        EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), twipsOf(outer));
    }

    // Closed maximised: the state and the restored rectangle are kept.
    launcher.showText(QStringLiteral("x"));
    view()->showMaximized();
    QCoreApplication::processEvents();
    view()->close();
    EXPECT_FALSE(launcher.isLoaded());
    EXPECT_EQ(p.State, 2);
    EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), twipsOf(outer));
    launcher.showText(QStringLiteral("x"));
    EXPECT_TRUE(view()->windowState() & Qt::WindowMaximized);
    view()->close();
    EXPECT_EQ(QRect(p.Left, p.Top, p.Width, p.Height), twipsOf(outer));
}

// The first text view stands beside the main window, which it would otherwise cover; a stored
// placement still wins.
TEST_F(TextViewTest, FirstPlacementStandsBesideTheNeighbour) {
    QWidget neighbour;
    neighbour.setGeometry(60, 60, 300, 200);
    neighbour.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&neighbour));
    launcher.setNeighbour(&neighbour);
    launcher.showText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    const QRect outer = neighbour.frameGeometry();
    EXPECT_EQ(view()->frameGeometry().topLeft(), QPoint(outer.right() + 1, outer.top()));
    EXPECT_EQ(view()->frameGeometry().size(), platform::twipsToPixels(0, 0, 6390, 4845).size());

    view()->setGeometry(100, 300, 400, 200);
    const QRect stored = view()->frameGeometry();
    launcher.closeWindow();
    launcher.showText(QStringLiteral("x"));
    EXPECT_EQ(view()->frameGeometry(), stored);
}

// Renderings in steps draw on the former surface while changes go on; when they pause, that
// spare surface is given back, and the shown rendering stays.
TEST_F(TextViewTest, TheSpareSurfaceIsFreedWhenChangesPause) {
    launcher.showText(QStringLiteral("x"));
    auto* v = view();
    auto* pause = v->findChild<QTimer*>(QStringLiteral("timFreeSpare"));
    ASSERT_NE(pause, nullptr);
    for (const QString& text : {block(40, 20), block(40, 20, u'@')}) {
        v->showTextInSteps(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !v->rendering(); }));
        EXPECT_TRUE(v->holdsSpare());
        EXPECT_TRUE(pause->isActive());
    }
    const QImage shown = v->picCopyBuf->picture();
    QMetaObject::invokeMethod(pause, "timeout");
    EXPECT_FALSE(v->holdsSpare());
    EXPECT_EQ(v->picCopyBuf->picture(), shown);
    EXPECT_EQ(shown, *platform::renderText(block(40, 20, u'@'), state.settings, QImage()));
}

TEST_F(TextViewTest, ARenderingTooLargeSaysSoAndKeepsTheText) {
    launcher.showText(QStringLiteral("small"));
    state.settings.FontSize = 72;
    launcher.closeWindow();
    const QString huge = block(1, 200000); // taller than the largest surface at this size
    launcher.showText(huge);               // the load step applies the new size
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_TRUE(messenger.shown[0].text.startsWith(QString::fromUtf8("メモリ不足のため")));
    EXPECT_TRUE(messenger.shown[0].text.contains(QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(messenger.shown[0].icon, platform::MsgIcon::Warning);
    EXPECT_FALSE(view()->picCopyBuf->hasPicture());
    EXPECT_FALSE(view()->picCopyBuf->isVisible());
    EXPECT_EQ(view()->viewText(), huge);
}

// Live conversion renders in steps: one that cannot be drawn says so once, not again with every
// change that cannot be drawn either, and again after one that could.
TEST_F(TextViewTest, ARenderingInStepsTooLargeSaysSoOnce) {
    launcher.showText(QStringLiteral("small"));
    state.settings.FontSize = platform::kMaxViewFontPoints;
    launcher.closeWindow();
    launcher.showText(QStringLiteral("#")); // the load step applies the new size
    auto* v = view();
    const auto inSteps = [v](const QString& text) {
        v->showTextInSteps(text);
        return QTest::qWaitFor([v] { return !v->rendering(); });
    };
    ASSERT_TRUE(inSteps(block(70, 30)));
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_TRUE(messenger.shown[0].text.startsWith(QString::fromUtf8("メモリ不足のため")));
    EXPECT_FALSE(v->picCopyBuf->hasPicture());
    ASSERT_TRUE(inSteps(block(70, 30, u'@')));
    EXPECT_EQ(messenger.shown.size(), 1);
    ASSERT_TRUE(inSteps(QStringLiteral("#")));
    EXPECT_TRUE(v->picCopyBuf->hasPicture());
    ASSERT_TRUE(inSteps(block(70, 30)));
    EXPECT_EQ(messenger.shown.size(), 2);
}

TEST_F(TextViewTest, DraggingBeyondTheViewportScrollsByAFifthOfTheOvershoot) {
    launcher.showText(block(300, 200));
    auto* v = view();
    const auto drag = [v](QPoint inViewport) {
        const QPoint local = inViewport - v->picCopyBuf->pos();
        QMouseEvent move(QEvent::MouseMove, local, v->picCopyBuf->mapToGlobal(local), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v->picCopyBuf, &move);
    };
    const int h = v->picView->height();
    drag({10, h + 12});
    EXPECT_EQ(v->vscView->value(), 3);
    drag({10, h + 12});
    EXPECT_EQ(v->vscView->value(), 6);
    drag({-1, 5}); // inside vertically, one pixel left: already at 0
    EXPECT_EQ(v->hscView->value(), 0);
    EXPECT_EQ(v->vscView->value(), 6);
    drag({v->picView->width() + 50, -3});
    EXPECT_EQ(v->hscView->value(), 10);
    EXPECT_EQ(v->vscView->value(), 5);
    EXPECT_EQ(v->picCopyBuf->pos(), QPoint(-10, -5));
    // Without a button held nothing scrolls.
    QMouseEvent hover(QEvent::MouseMove, QPointF(0, h + 500), QPointF(), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(v->picCopyBuf, &hover);
    EXPECT_EQ(v->vscView->value(), 5);
    // At the maximum it stays there.
    v->vscView->setValue(v->vscView->maximum());
    drag({10, h + 12});
    EXPECT_EQ(v->vscView->value(), v->vscView->maximum());
}

// A text taller than 32767 pixels is shown and scrolls to its last line.
TEST_F(TextViewTest, ALongTextScrollsToItsEnd) {
    launcher.showText(block(20, 3000));
    auto* v = view();
    ASSERT_TRUE(v->picCopyBuf->hasPicture());
    ASSERT_GT(v->picCopyBuf->picture().height(), 32767);
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_EQ(v->vscView->maximum(), v->picCopyBuf->picture().height() - v->picView->height());
    v->vscView->setValue(v->vscView->maximum());
    EXPECT_EQ(v->picCopyBuf->y(), -v->vscView->maximum());
    EXPECT_EQ(v->picCopyBuf->geometry().bottom(), v->picView->height() - 1);
}

// The surface shows the text drawn at the painting device's resolution: crisp on a screen scaled
// by 2, while the picture that is copied and saved keeps its pixel size.
TEST_F(TextViewTest, AScaledScreenShowsTheTextAtItsResolution) {
    launcher.showText(QStringLiteral("#@ M\r\n..MM"));
    auto* v = view();
    QImage shown(v->picCopyBuf->picture().size() * 2, QImage::Format_RGB32);
    shown.setDevicePixelRatio(2);
    v->picCopyBuf->render(&shown);
    const auto expected =
        platform::renderText(v->viewText(), platform::styleOf(state.settings), QImage(), 2);
    ASSERT_TRUE(expected);
    EXPECT_EQ(shown, expected->convertToFormat(shown.format()));
    EXPECT_EQ(v->picCopyBuf->picture().devicePixelRatio(), 1);
}
