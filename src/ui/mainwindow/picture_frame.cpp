/*
 * Shows a picture in a framed viewport at a view scale, with four blinking bars outlining a
 * selected area, and scroll bars handed in from outside. The frame owns a PictureBox that paints
 * the picture, and EdgeBar children placed on that box; both kinds of widget pass their mouse and
 * arrow-key events to the frame. The frame turns positions into picture pixels by dividing by the
 * scale and feeds them to the area model. After each model change, syncArea or showAreaBars places
 * the bars, and a blink timer swaps their colour while an area exists. Zooming keeps the picture
 * point under an anchor still, and a drag held beyond the viewport goes on scrolling on a timer.
 */
#include "mainwindow/picture_frame.h"

#include "engine/rounding.h"
#include "platform/drop_action.h"
#include "platform/scrolled_surface.h"
#include "platform/system_colors.h"
#include "settings/live_setting.h"
#include "settings/settings.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zumbrel::mainwindow {

using engine::round16;

namespace {
// Button code of the mouse buttons held: left 1, right 2, middle 4.
int buttonCode(Qt::MouseButtons b) {
    // Left and right held together give 1 | 2 = 3. pictureMove treats any code above 0 as a drag,
    // but only code 1 alone stretches the area.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
           (b & Qt::MiddleButton ? 4 : 0);
}
} // namespace

PictureBox::PictureBox(PictureFrame* frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    setObjectName(QStringLiteral("picPicture"));
    setFocusPolicy(Qt::StrongFocus);
    // The paint event draws the picture over the exposed rectangle, so Qt skips clearing the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A window being resized in fit mode changes the scale at every step: shrink once it rests.
    m_shrinkLater = new QTimer(this);
    m_shrinkLater->setSingleShot(true);
    // Each setScale restarts this single shot, so the smooth copy is made only once 100 ms pass
    // without a new scale.
    m_shrinkLater->setInterval(100);
    connect(m_shrinkLater, &QTimer::timeout, this, &PictureBox::makeShrunk);
}

void PictureBox::setPicture(const QImage& picture) {
    // Kept in the display's own format so that painting a large photograph stays cheap.
    m_picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    // Re-applying the current scale resizes the box to the new picture and drops any shrunk copy
    // of the old one.
    setScale(m_scale);
}

QSize PictureBox::scaledSize() const {
    if (m_picture.isNull()) return {};
    // Each side is rounded and kept at least 1 pixel: a 3 pixel side at 1/8 gives 0.375, which
    // rounds to 0 and is raised to 1.
    return {std::max(1, qRound(m_picture.width() * m_scale)),
            std::max(1, qRound(m_picture.height() * m_scale))};
}

void PictureBox::setScale(double scale) {
    m_scale = scale;
    // The shrunk copy belonged to the old scale, so painting uses the pixel-by-pixel path until
    // makeShrunk runs.
    m_shrunk = QImage();
    resize(scaledSize());
    if (m_scale < 1 && !m_picture.isNull())
        m_shrinkLater->start();
    else
        m_shrinkLater->stop();
    update();
}

void PictureBox::makeShrunk() {
    // The timer may fire after the scale went back to 1 or the picture was cleared; nothing is
    // made then.
    if (m_scale >= 1 || m_picture.isNull()) return;
    m_shrunk = m_picture.scaled(scaledSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void PictureBox::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect r = e->rect();
    // At exactly 1:1 the exposed rectangle is copied straight from the picture.
    if (m_scale == 1.0) {
        p.drawImage(r, m_picture, r);
        return;
    }
    // The shrunk copy is used only while its size still matches the box, that is, only if it was
    // made for the current scale.
    if (!m_shrunk.isNull() && m_shrunk.size() == size()) {
        p.drawImage(r, m_shrunk, r);
        return;
    }
    // Only the exposed part, pixel by pixel: a zoomed picture shows its pixels sharp.
    const int x0 = int(std::floor(r.left() / m_scale)), y0 = int(std::floor(r.top() / m_scale));
    // These are the picture pixels that cover the exposed screen rectangle. At scale 2, screen x
    // 10..19 gives picture x from floor(10/2) = 5 to ceil(20/2) = 10, so columns 5..9 are drawn.
    const int x1 = int(std::ceil((r.right() + 1) / m_scale));
    const int y1 = int(std::ceil((r.bottom() + 1) / m_scale));
    // The clip is set in screen pixels before scaling, so partly exposed edge pixels paint no
    // further than the exposed area.
    p.setClipRect(r);
    p.scale(m_scale, m_scale);
    p.drawImage(QPointF(x0, y0), m_picture, QRect(x0, y0, x1 - x0, y1 - y0));
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    m_frame->picturePress(e);
}
void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    m_frame->pictureMove(e);
}
void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    m_frame->pictureRelease(e);
}
// Only the four arrows go to the frame, which pages the matching scroll bar; other keys take the
// normal path.
void PictureBox::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_frame->arrowKey(e->key());
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

EdgeBar::EdgeBar(PictureFrame* frame, int index, QWidget* parent)
    : QWidget(parent), colourCode(settings::kButtonHighlight), m_frame(frame), m_index(index) {
    setObjectName(QStringLiteral("picAira%1").arg(index));
    // Indices 0 and 1 get a vertical-resize cursor, and 2 and 3 a horizontal one.
    setCursor(index < 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    // Each bar stays hidden until syncArea shows all four together.
    hide();
}

void EdgeBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), platform::resolveColor(colourCode, palette()));
}
void EdgeBar::mousePressEvent(QMouseEvent* e) {
    m_frame->barPress(m_index, e);
}
void EdgeBar::mouseMoveEvent(QMouseEvent* e) {
    // Only a plain left-button drag moves an edge; a move with other buttons held as well is
    // ignored.
    if (e->buttons() == Qt::LeftButton) m_frame->barDrag(m_index, e);
}
void EdgeBar::mouseReleaseEvent(QMouseEvent* e) {
    // The final left release goes through barDrag too, which stops the held scrolling.
    if (e->button() == Qt::LeftButton) m_frame->barDrag(m_index, e);
}

PictureFrame::PictureFrame(QScrollBar* hsc, QScrollBar* vsc, QWidget* parent)
    : QFrame(parent), m_hsc(hsc), m_vsc(vsc) {
    setObjectName(QStringLiteral("picBord"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    m_picture = new PictureBox(this, this);
    // The box starts at the content origin, inside the 1 pixel border.
    m_picture->move(contentsRect().topLeft());
    m_picture->hide();
    for (int i = 0; i < 4; ++i)
        m_bars[i] = new EdgeBar(this, i, m_picture);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timAriaView"));
    // Every 500 ms, blink swaps the bars between the two button colours.
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &PictureFrame::blink);
    // Image programs go on scrolling while the button is held beyond the edge, at the step a
    // mouse move there would take, so faster the further out.
    m_holdScroll = new QTimer(this);
    m_holdScroll->setObjectName(QStringLiteral("timDragScroll"));
    m_holdScroll->setInterval(40);
    connect(m_holdScroll, &QTimer::timeout, this, &PictureFrame::holdScrollStep);
    // Tracking is on: dragging the thumb changes the value, so the picture follows at once.
    const auto follow = [this] {
        // The box sits at the content origin less the scroll values, so a value of 100 moves the
        // picture 100 pixels up or left.
        m_picture->move(contentsRect().left() - m_hsc->value(),
                        contentsRect().top() - m_vsc->value());
    };
    connect(m_hsc, &QScrollBar::valueChanged, this, follow);
    connect(m_vsc, &QScrollBar::valueChanged, this, follow);
}

void PictureFrame::setPicture(const QImage& picture) {
    // A drag that is still scrolling over the old picture is stopped before the picture is
    // replaced.
    m_holdScroll->stop();
    m_picture->setPicture(picture);
    // In fit mode the new picture gets its own fit scale; otherwise it keeps the current scale.
    if (m_fit) m_picture->setScale(fitScale());
    Q_EMIT scaleChanged(scale());
}

namespace {
// The zoom ladder of image viewers, as scales.
constexpr double kZoomSteps[] = {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1,
                                 3.0 / 2, 2,       3,       4,       6,       8};
} // namespace

double PictureFrame::fitScale() const {
    // A 4000 x 3000 picture in an 800 x 500 room gives min(1, 0.2, 0.167) = 0.167. A picture
    // smaller than the room stays at 1, and so does an empty picture or room.
    const QSize pic = picture().size();
    const QSize room = contentsRect().size();
    if (pic.isEmpty() || room.isEmpty()) return 1.0;
    return std::min(
        {1.0, double(room.width()) / pic.width(), double(room.height()) / pic.height()});
}

void PictureFrame::setZoomChoice(double zoom) {
    m_fit = zoom == settings::kZoomFit;
    if (m_fit) {
        // Without a picture only the fit flag is kept; setPicture applies the fit scale when a
        // picture arrives.
        if (hasPicture()) applyScale(fitScale(), contentsRect().center());
        return;
    }
    // A kept scale read back from its decimals is the ladder's step it was.
    for (double z : kZoomSteps)
        if (std::abs(z - zoom) < z * 1e-4) zoom = z;
    // Unlike zoomTo, this keeps no anchor and does not recompute the scroll values.
    m_picture->setScale(std::clamp(zoom, kZoomSteps[0], std::end(kZoomSteps)[-1]));
    fitScrollBars();
    Q_EMIT scaleChanged(scale());
}

void PictureFrame::zoomToFit() {
    m_fit = true;
    // The anchor is the centre of the content area, in content coordinates.
    applyScale(fitScale(), QPointF(contentsRect().width() / 2.0, contentsRect().height() / 2.0));
    Q_EMIT zoomChosen(settings::kZoomFit);
}

void PictureFrame::zoomTo(double scale, std::optional<QPointF> anchor) {
    m_fit = false;
    applyScale(
        std::clamp(scale, kZoomSteps[0], std::end(kZoomSteps)[-1]),
        anchor.value_or(QPointF(contentsRect().width() / 2.0, contentsRect().height() / 2.0)));
    // The signal carries the clamped scale that was applied, not the one asked for.
    Q_EMIT zoomChosen(this->scale());
}

void PictureFrame::zoomStep(int direction, std::optional<QPointF> anchor) {
    const double now = scale();
    double next = now;
    // A fit scale lies between the steps: the next one up or down is taken.
    if (direction > 0) {
        const auto* up = std::find_if(std::begin(kZoomSteps), std::end(kZoomSteps),
                                      [now](double z) { return z > now * 1.0001; });
        if (up != std::end(kZoomSteps)) next = *up;
    } else {
        for (double z : kZoomSteps)
            if (z < now * 0.9999) next = z;
    }
    zoomTo(next, anchor);
}

void PictureFrame::applyScale(double newScale, QPointF anchor) {
    const double old = scale();
    // The picture point under the anchor stays there.
    const QPointF at = (anchor + QPointF(m_hsc->value(), m_vsc->value())) / old;
    m_picture->setScale(newScale);
    // The bars are refitted first so that their new maxima bound the values set below.
    fitScrollBars();
    m_hsc->setValue(std::clamp(qRound(at.x() * newScale - anchor.x()), 0, m_hsc->maximum()));
    m_vsc->setValue(std::clamp(qRound(at.y() * newScale - anchor.y()), 0, m_vsc->maximum()));
    // The box is also moved here because setValue emits no valueChanged when a value stays the
    // same.
    m_picture->move(contentsRect().left() - m_hsc->value(), contentsRect().top() - m_vsc->value());
    // The bars are placed in scaled coordinates, so they must be placed again for every new scale.
    if (m_area.AreaFlg) showAreaBars();
    Q_EMIT scaleChanged(newScale);
}

void PictureFrame::wheelEvent(QWheelEvent* e) {
    // Without Ctrl, or without a picture, the wheel is left to QFrame.
    if (!(e->modifiers() & Qt::ControlModifier) || !hasPicture()) {
        QFrame::wheelEvent(e);
        return;
    }
    // A touchpad sends small parts of a notch: a step per whole notch.
    m_wheelDelta += e->angleDelta().y();
    const QPointF at = e->position() - QPointF(contentsRect().topLeft());
    // Whole notches of 120 each give a step. Two touchpad events of 60 give one step on the second
    // event, and any remainder is kept for later events.
    for (; m_wheelDelta >= 120; m_wheelDelta -= 120)
        zoomStep(1, at);
    for (; m_wheelDelta <= -120; m_wheelDelta += 120)
        zoomStep(-1, at);
    e->accept();
}

void PictureFrame::fitScrollBars() {
    // Without a picture the box is hidden, so the bars are fitted to its last size.
    m_picture->setVisible(hasPicture());
    platform::fitBar(m_vsc, m_picture->height(), contentsRect().height());
    platform::fitBar(m_hsc, m_picture->width(), contentsRect().width());
}

void PictureFrame::scrollToOrigin() {
    // The values are zeroed before the refit, so the new picture opens at its top-left.
    m_hsc->setValue(0);
    m_vsc->setValue(0);
    fitScrollBars();
}

void PictureFrame::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // In fit mode the scale follows the frame's new size; the box is then moved against the
    // current scroll values, and no anchor is kept.
    if (m_fit && hasPicture()) {
        m_picture->setScale(fitScale());
        Q_EMIT scaleChanged(scale());
    }
    m_picture->move(contentsRect().left() - m_hsc->value(), contentsRect().top() - m_vsc->value());
}

void PictureFrame::setAreaEnd(int x, int y) {
    m_area.setAreaEnd(x, y);
    syncArea();
}

void PictureFrame::clearArea() {
    m_area.clearArea();
    syncArea();
}

void PictureFrame::syncArea() {
    // The bars are placed before they are shown, so they never appear at an old place.
    if (m_area.AreaFlg) showAreaBars();
    // All four bars share one visibility, so the first stands for them all, and it is set only
    // when it differs.
    if (m_bars[0]->isVisible() != m_area.AreaFlg)
        for (EdgeBar* b : m_bars)
            b->setVisible(m_area.AreaFlg);
    if (!m_area.AreaFlg)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
    Q_EMIT areaChanged();
}

void PictureFrame::showAreaBars() {
    const auto rects = m_area.areaBars(picture().width(), picture().height());
    // If the model gives no rectangles, there is nothing to place.
    if (!rects) return;
    // The outline's corners follow the scale; the bars keep their thickness on the screen.
    const QRect top = (*rects)[command::TopBar], left = (*rects)[command::LeftBar];
    const double s = scale();
    const int l = qRound(top.x() * s), t = qRound(top.y() * s);
    // The right and bottom edges come from the ends of the top and left bars. At scale 2, a top
    // bar at x 10 with width 50 spans screen x 20 to 120.
    const int r = qRound((top.x() + top.width()) * s), b = qRound((left.y() + left.height()) * s);
    const int k = command::kBarThickness;
    m_bars[command::TopBar]->setGeometry(l, t, r - l, k);
    // The bottom and right bars lie inside the outline, one thickness in from its far edges.
    m_bars[command::BottomBar]->setGeometry(l, b - k, r - l, k);
    m_bars[command::LeftBar]->setGeometry(l, t, k, b - t);
    m_bars[command::RightBar]->setGeometry(r - k, t, k, b - t);
}

void PictureFrame::blink() {
    // The first bar's colour decides the next phase for all four bars.
    const qint32 next = m_bars[0]->colourCode == settings::kButtonHighlight
                            ? settings::kButtonShadow
                            : settings::kButtonHighlight;
    for (EdgeBar* b : m_bars) {
        b->colourCode = next;
        b->update();
    }
}

void PictureFrame::dragScroll(int x, int y) {
    // x and y are box pixels. Adding the box's offset from the content top-left, which is minus
    // the scroll value, gives viewport positions: y 500 on a box scrolled by 300 gives 200.
    const QRect inner = contentsRect();
    // Both bars step, the vertical first.
    const bool down =
        platform::dragBar(m_vsc, double(y) + (m_picture->y() - inner.top()), inner.height());
    const bool across =
        platform::dragBar(m_hsc, double(x) + (m_picture->x() - inner.left()), inner.width());
    if (down || across) update();
}

void PictureFrame::picturePress(QMouseEvent* e) {
    // Only a left press starts an area.
    if (e->button() != Qt::LeftButton) return;
    const QPointF p = toPicture(e->position());
    m_area.pressPicture(p.x(), p.y());
    syncArea();
}

void PictureFrame::pictureMove(QMouseEvent* e) {
    const int code = buttonCode(e->buttons());
    // With no button held, a move is a plain hover and does nothing.
    if (code <= 0) return;
    // Where the pointer is on the frame before the drag scrolls the picture under it.
    const QPointF onFrame = e->position() + QPointF(m_picture->pos());
    pictureDrag(e->position(), code);
    holdScroll(-1, code, onFrame);
}

void PictureFrame::pictureDrag(QPointF p, int code) {
    dragScroll(round16(p.x()), round16(p.y()));
    // Only the left button alone (code 1) stretches the area; other buttons only scroll.
    if (code == 1) {
        const QPointF at = toPicture(p);
        m_area.dragPicture(at.x(), at.y());
        syncArea();
    }
}

void PictureFrame::holdScroll(int bar, int code, QPointF framePos) {
    // When the pointer is back inside the content area, the timer stops. Outside it, the latest
    // bar, buttons and position are kept for each tick, and the timer is started only if idle, so
    // moves keep its 40 ms rhythm.
    if (contentsRect().contains(framePos.toPoint())) {
        m_holdScroll->stop();
        return;
    }
    m_holdBar = bar;
    m_holdCode = code;
    m_holdAt = framePos;
    if (!m_holdScroll->isActive()) m_holdScroll->start();
}

void PictureFrame::holdScrollStep() {
    // The pointer stays where it was on the screen while the picture moves under it.
    if (!isEnabled() || !isVisible() || !hasPicture()) {
        m_holdScroll->stop();
        return;
    }
    // The fixed frame point is turned into box pixels afresh on each tick, since the box moved
    // with the last scroll. For a bar the point is then made relative to that bar, as a bar event
    // would be.
    const QPointF onBox = m_holdAt - QPointF(m_picture->pos());
    if (m_holdBar < 0)
        pictureDrag(onBox, m_holdCode);
    else
        barDragTo(m_holdBar, onBox - QPointF(m_bars[m_holdBar]->pos()));
}

void PictureFrame::pictureRelease(QMouseEvent* e) {
    m_holdScroll->stop();
    const QPointF p = e->position();
    // A release scrolls once more whatever the button; only a left release ends the area.
    dragScroll(round16(p.x()), round16(p.y()));
    if (e->button() != Qt::LeftButton) return;
    const QPointF at = toPicture(p);
    m_area.releasePicture(at.x(), at.y());
    syncArea();
}

void PictureFrame::barPress(int i, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPointF p = toPicture(e->position());
    m_area.pressBar(p.x(), p.y());
    // The grabbed bar is raised, so it stays above the others where they overlap at the corners.
    m_bars[i]->raise();
}

void PictureFrame::barDrag(int i, QMouseEvent* e) {
    // The bar's and the box's positions turn a point relative to the bar into frame pixels for
    // holdScroll.
    const QPointF onFrame = e->position() + QPointF(m_bars[i]->pos() + m_picture->pos());
    barDragTo(i, e->position());
    if (e->type() == QEvent::MouseButtonRelease)
        m_holdScroll->stop();
    else
        holdScroll(i, 1, onFrame);
}

void PictureFrame::barDragTo(int i, QPointF p) {
    // Shifted by the bar's place in the box, the drag scroll gets box pixels, as it does for a
    // picture drag.
    dragScroll(round16(p.x() + m_bars[i]->x()), round16(p.y() + m_bars[i]->y()));
    const QPointF at = toPicture(p);
    m_area.dragBar(i, at.x(), at.y());
    if (m_area.AreaFlg) showAreaBars();
    // The signal is emitted without syncArea, so visibility and blinking stay as they were during
    // a bar drag.
    Q_EMIT areaChanged();
}

void PictureFrame::arrowKey(int key) {
    // Up and Down page the vertical bar, and Left and Right the horizontal one, one page step per
    // press, clamped to the bar's range.
    QScrollBar* bar = key == Qt::Key_Up || key == Qt::Key_Down ? m_vsc : m_hsc;
    const int sign = key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 1;
    bar->setValue(
        std::clamp(bar->value() + sign * bar->pageStep(), bar->minimum(), bar->maximum()));
}

void PictureFrame::dragEnterEvent(QDragEnterEvent* e) {
    platform::acceptAsCopy(e);
}
void PictureFrame::dragMoveEvent(QDragMoveEvent* e) {
    platform::acceptAsCopy(e);
}
void PictureFrame::dropEvent(QDropEvent* e) {
    // The data is announced only when acceptAsCopy accepted the drop.
    if (platform::acceptAsCopy(e)) Q_EMIT dropped(e->mimeData());
}

} // namespace zumbrel::mainwindow
