/*
 * ViewportWidget passes keys, file drops and wheel turns on to callbacks and a target set by its
 * owner. SurfaceWidget holds the picture and paints the exposed part of it, and reports pointer
 * positions while a button is held. When the paint device's pixel ratio is not 1, paintEvent asks
 * renderAt for a sharper image once per ratio and caches it in m_display. setPicture empties that
 * cache, so a new picture is rendered again on its next paint.
 */
#include "textview/text_view_widgets.h"

#include "engine/rounding.h"
#include "platform/drop_action.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QWheelEvent>

namespace zumbrel::textview {

ViewportWidget::ViewportWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

void ViewportWidget::keyPressEvent(QKeyEvent* e) {
    // A true result from onKey consumes the key; otherwise QWidget's default handling runs.
    if (onKey && onKey(e->key())) return;
    QWidget::keyPressEvent(e);
}

void ViewportWidget::dragEnterEvent(QDragEnterEvent* e) {
    platform::acceptAsCopy(e);
}
void ViewportWidget::dragMoveEvent(QDragMoveEvent* e) {
    platform::acceptAsCopy(e);
}

void ViewportWidget::dropEvent(QDropEvent* e) {
    // onDrop only sees the data when acceptAsCopy accepted the drop.
    if (platform::acceptAsCopy(e) && onDrop) onDrop(e->mimeData());
}

void ViewportWidget::wheelEvent(QWheelEvent* e) {
    // The wheel event is resent to the enabled target. Otherwise it is ignored, so Qt passes it on
    // to the parent.
    if (wheelTarget && wheelTarget->isEnabled())
        QCoreApplication::sendEvent(wheelTarget, e);
    else
        e->ignore();
}

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus); // keys go to the viewport
    // paintEvent fills every exposed pixel, either with the base colour or with the picture, so Qt
    // need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfaceWidget::setPicture(const QImage& picture) {
    m_picture = picture;
    m_display = QImage();
    // 0 never equals a real pixel ratio, so the next paint at any ratio renders again.
    m_displayRatio = 0;
    // A null picture keeps the widget's former size; paintEvent then fills it with the base
    // colour.
    if (!m_picture.isNull()) resize(m_picture.size());
    update();
}

QImage SurfaceWidget::takePicture() {
    // Moving the picture out first avoids a copy; setPicture then also drops the cached display
    // image.
    QImage former = std::move(m_picture);
    setPicture(QImage());
    return former;
}

void SurfaceWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect r = e->rect();
    if (m_picture.isNull()) {
        p.fillRect(r, palette().color(QPalette::Base));
        return;
    }
    // The device actually painted on: the screen's backing store, or the image of a render().
    const QPaintEngine* engine = p.paintEngine();
    // The ratio of the device actually painted on is used. A render() into an image of ratio 1 on
    // a scaled screen therefore takes the plain path below.
    const qreal dpr = engine && engine->paintDevice() ? engine->paintDevice()->devicePixelRatioF()
                                                      : devicePixelRatioF();
    if (dpr != 1 && renderAt) {
        // renderAt runs once per ratio. A failure stores a null image with the ratio, so it is not
        // retried until the ratio changes, and the picture below is drawn enlarged.
        if (m_displayRatio != dpr) {
            const Outcome<QImage> rendering = renderAt(dpr);
            m_display = rendering ? *rendering : QImage();
            m_displayRatio = dpr;
        }
        if (!m_display.isNull()) {
            // The source rectangle is scaled by the ratio. For example, an exposed rect at (10,20)
            // of 30 x 40 at ratio 2 reads (20,40) of 60 x 80 from m_display.
            p.drawImage(QRectF(r), m_display,
                        QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
            return;
        }
    }
    p.drawImage(r.topLeft(), m_picture, r);
}

void SurfaceWidget::drag(const QPointF& pos) {
    // Rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    if (onDrag) onDrag(int(engine::roundHalfEven(pos.x())), int(engine::roundHalfEven(pos.y())));
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* e) {
    // buttons() is the set still held during the move, so a plain hover reports nothing.
    if (e->buttons() != Qt::NoButton) drag(e->position());
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* e) {
    // button() is the button just released, so the position where the drag ends is also reported.
    if (e->button() != Qt::NoButton) drag(e->position());
}

} // namespace zumbrel::textview
