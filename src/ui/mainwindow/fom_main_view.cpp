// fomMain: the picture's view scale (表示), kept for the next picture, and the status line.
#include "engine/area_rect.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "settings/live_setting.h"
#include "settings/settings.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace zumbrel::mainwindow {

// mnuViewScale is disabled and serves only as a label for the current scale. showScale keeps that
// label and the two check marks in step with every scaleChanged.
void fomMain::createViewMenu() {
    mnuView = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    mnuViewScale = mnuView->addAction(QString());
    mnuViewScale->setEnabled(false);
    mnuView->addSeparator();
    mnuViewFit = mnuView->addAction(QStringLiteral("ｳｨﾝﾄﾞｳに合わせる(&W)"), picBord,
                                    &PictureFrame::zoomToFit);
    mnuViewFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    mnuViewActual =
        mnuView->addAction(QStringLiteral("等倍(&A)"), this, [this] { picBord->zoomTo(1); });
    mnuViewActual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    mnuViewZoomIn =
        mnuView->addAction(QStringLiteral("拡大(&I)"), this, [this] { picBord->zoomStep(1); });
    // Ctrl+= too: on many keyboards + needs Shift.
    mnuViewZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    mnuViewZoomOut =
        mnuView->addAction(QStringLiteral("縮小(&O)"), this, [this] { picBord->zoomStep(-1); });
    mnuViewZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    for (QAction* a : {mnuViewFit, mnuViewActual})
        a->setCheckable(true);
    const auto showScale = [this](double scale) {
        // The label shows the rounded percentage: a scale of 0.333 gives 倍率 33%.
        mnuViewScale->setText(QStringLiteral("倍率 %1%").arg(qRound(scale * 100)));
        mnuViewFit->setChecked(picBord->fitsWindow());
        // 等倍 is checked only when the picture is not fitted and the scale is exactly 1.0, so a
        // fitted picture at 1.0 checks only the fit item.
        mnuViewActual->setChecked(!picBord->fitsWindow() && scale == 1.0);
    };
    connect(picBord, &PictureFrame::scaleChanged, this, showScale);
    // The choice lives beside the live switch: the settings file keeps its fixed lines. A
    // failed write only forgets a preference: no box.
    const QString kept = settings::liveSettingPath(m_state.IniPath);
    // The zoom choice is read from and written to the file beside the live switch. Each zoomChosen
    // writes it again, and a failed write is ignored.
    picBord->setZoomChoice(settings::readZoom(kept));
    connect(picBord, &PictureFrame::zoomChosen, this,
            [kept](double zoom) { settings::writeZoom(kept, zoom); });
    // The label is set once here, since no scaleChanged has come yet.
    showScale(picBord->scale());
}

void fomMain::createStatusLine() {
    lblStatus = new QLabel(statusBar());
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(lblStatus, 1);
    connect(picBord, &PictureFrame::scaleChanged, this, &fomMain::showStatus);
    connect(picBord, &PictureFrame::areaChanged, this, &fomMain::showStatus);
    showStatus();
}

// For example, at scale 1.5, fitted, with an 800×600 picture: 倍率 150% (ｳｨﾝﾄﾞｳに合わせる)   画像 800 ×
// 600. The range is added only while an area is marked and areaRect gives a rectangle.
void fomMain::showStatus() {
    if (!picBord->hasPicture()) {
        lblStatus->setText(QStringLiteral("画像なし"));
        return;
    }
    const QSize size = picBord->picture().size();
    QString text =
        QStringLiteral("倍率 %1%%2   画像 %3 × %4")
            .arg(qRound(picBord->scale() * 100))
            .arg(picBord->fitsWindow() ? QStringLiteral(" (ｳｨﾝﾄﾞｳに合わせる)") : QString())
            .arg(size.width())
            .arg(size.height());
    // The rectangle a conversion copies: the marked area clipped to the picture.
    if (const auto area = engine::areaRect(selection(), size.width(), size.height());
        area && picBord->area().AreaFlg)
        text += QStringLiteral("   範囲 %1 × %2").arg(area->width()).arg(area->height());
    lblStatus->setText(text);
}

// The rectangles are in global screen coordinates and clipped to picBord's contents, so a part
// scrolled out of sight can be empty.
QList<QRect> fomMain::lookedAt() const {
    if (!picBord->hasPicture()) return {};
    const QRect frame(picBord->mapToGlobal(picBord->contentsRect().topLeft()),
                      picBord->contentsRect().size());
    const PictureBox* box = picBord->pictureBox();
    const QPoint origin = box->mapToGlobal(QPoint(0, 0));
    QList<QRect> spots;
    const QSize size = picBord->picture().size();
    if (const auto area = engine::areaRect(selection(), size.width(), size.height());
        area && picBord->area().AreaFlg) {
        const double s = picBord->scale();
        // Picture pixels become screen pixels at the view scale: an area at (10,20) of size 40×30
        // at scale 2 is shown at (20,40) with size 80×60, offset by the box's origin.
        const QRect shown(qRound(area->x() * s), qRound(area->y() * s), qRound(area->width() * s),
                          qRound(area->height() * s));
        spots.append(shown.translated(origin).intersected(frame));
    }
    // The whole picture box comes last, after the area when there is one.
    spots.append(QRect(origin, box->size()).intersected(frame));
    return spots;
}

} // namespace zumbrel::mainwindow
