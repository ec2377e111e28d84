#include "main_fixture.h"
#include "settings/live_setting.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using namespace zumbrel::command;
using zumbrel::test::MainFixture;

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

// A picture larger than the frame is first seen whole, a small one pixel for pixel; the user's
// zoom is kept beside the settings file for the next picture and the next start, and the
// settings file keeps its 29 lines. The status line tells the zoom and both sizes.
TEST_F(MainFixture, APictureOpensWholeAndTheZoomChosenIsKept) {
    zoom.reset();
    start();
    paste(test::filled(1200, 800));
    const QSize room = w->picBord->contentsRect().size();
    const double fit = std::min(double(room.width()) / 1200, double(room.height()) / 800);
    EXPECT_TRUE(w->mnuViewFit->isChecked());
    EXPECT_DOUBLE_EQ(w->picBord->scale(), fit);
    EXPECT_FALSE(w->hscBord->isEnabled() || w->vscBord->isEnabled());
    EXPECT_EQ(
        w->lblStatus->text(),
        QString::fromUtf8("倍率 %1% (ｳｨﾝﾄﾞｳに合わせる)   画像 1200 × 800").arg(qRound(fit * 100)));
    w->picBord->area().pressPicture(10, 20);
    w->picBord->setAreaEnd(310, 220);
    EXPECT_TRUE(w->lblStatus->text().endsWith(QString::fromUtf8("範囲 300 × 200")))
        << qPrintable(w->lblStatus->text());
    paste(test::filled(40, 30));
    EXPECT_EQ(w->picBord->scale(), 1.0) << "never enlarged";
    EXPECT_EQ(w->lblStatus->text(),
              QString::fromUtf8("倍率 100% (ｳｨﾝﾄﾞｳに合わせる)   画像 40 × 30"));

    const QString kept = dir.filePath("ZumbrelLive.ini");
    QTest::keySequence(w.get(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(settings::readZoom(kept), 1.0);
    paste(test::filled(1200, 800));
    EXPECT_EQ(w->picBord->scale(), 1.0) << "the choice applies to the next picture";
    w->close();
    w.reset();
    start();
    paste(test::filled(1200, 800));
    EXPECT_EQ(w->picBord->scale(), 1.0) << "and to the next start";
    QTest::keySequence(w.get(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_NEAR(settings::readZoom(kept), 2.0 / 3, 1e-6);
    QTest::keySequence(w.get(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(settings::readZoom(kept), settings::kZoomFit);
    w->close();
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll().count("\r\n"), 29);
}
