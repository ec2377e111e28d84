#include "mainwindow/picture_frame.h"

#include "engine/rounding.h"
#include "platform/drop_action.h"
#include "platform/scrolled_surface.h"
#include "platform/system_colors.h"
#include "settings/settings.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace zumbrel::mainwindow {

using engine::round16;

namespace {
// Button code of the mouse buttons held: left 1, right 2, middle 4.
int buttonCode(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
           (b & Qt::MiddleButton ? 4 : 0);
}
} // namespace

PictureBox::PictureBox(PictureFrame* frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
    setObjectName(QStringLiteral("picPicture"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QImage& picture) {
    // Kept in the display's own format so that painting a large photograph stays cheap.
    m_picture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    resize(m_picture.size());
    update();
}

void PictureBox::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect(), m_picture, e->rect());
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
    setCursor(index < 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    hide();
}

void EdgeBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), platform::resolveColor(colourCode, palette()));
}
void EdgeBar::mousePressEvent(QMouseEvent* e) {
    m_frame->barPress(m_index, e);
}
void EdgeBar::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() == Qt::LeftButton) m_frame->barDrag(m_index, e);
}
void EdgeBar::mouseReleaseEvent(QMouseEvent* e) {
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
    m_picture->move(contentsRect().topLeft());
    m_picture->hide();
    for (int i = 0; i < 4; ++i)
        m_bars[i] = new EdgeBar(this, i, m_picture);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timAriaView"));
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &PictureFrame::blink);
    // Tracking is on: dragging the thumb changes the value, so the picture follows at once.
    const auto follow = [this] {
        m_picture->move(contentsRect().left() - m_hsc->value(),
                        contentsRect().top() - m_vsc->value());
    };
    connect(m_hsc, &QScrollBar::valueChanged, this, follow);
    connect(m_vsc, &QScrollBar::valueChanged, this, follow);
}

void PictureFrame::setPicture(const QImage& picture) {
    m_picture->setPicture(picture);
}

void PictureFrame::ScrSet() {
    m_picture->setVisible(hasPicture());
    platform::fitBar(m_vsc, m_picture->height(), contentsRect().height());
    platform::fitBar(m_hsc, m_picture->width(), contentsRect().width());
}

void PictureFrame::scrollToOrigin() {
    m_hsc->setValue(0);
    m_vsc->setValue(0);
    ScrSet();
}

void PictureFrame::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    m_picture->move(contentsRect().left() - m_hsc->value(), contentsRect().top() - m_vsc->value());
}

void PictureFrame::AreaSet(int x, int y, int flg) {
    m_area.AreaSet(x, y, flg);
    syncArea();
}

void PictureFrame::syncArea() {
    if (m_area.AreaFlg) AreaView();
    if (m_bars[0]->isVisible() != m_area.AreaFlg)
        for (EdgeBar* b : m_bars)
            b->setVisible(m_area.AreaFlg);
    if (!m_area.AreaFlg)
        m_timer->stop();
    else if (!m_timer->isActive())
        m_timer->start();
    Q_EMIT areaChanged();
}

void PictureFrame::AreaView() {
    const auto rects = m_area.AreaView(m_picture->width(), m_picture->height());
    if (!rects) return;
    for (int i = 0; i < 4; ++i)
        m_bars[i]->setGeometry((*rects)[i]);
}

void PictureFrame::blink() {
    const qint32 next = m_bars[0]->colourCode == settings::kButtonHighlight
                            ? settings::kButtonShadow
                            : settings::kButtonHighlight;
    for (EdgeBar* b : m_bars) {
        b->colourCode = next;
        b->update();
    }
}

void PictureFrame::DragScroll(int x, int y) {
    const QRect inner = contentsRect();
    // Both bars step, the vertical first.
    const bool down =
        platform::dragBar(m_vsc, double(y) + (m_picture->y() - inner.top()), inner.height());
    const bool across =
        platform::dragBar(m_hsc, double(x) + (m_picture->x() - inner.left()), inner.width());
    if (down || across) update();
}

void PictureFrame::picturePress(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_area.pressPicture(e->position().x(), e->position().y());
    syncArea();
}

void PictureFrame::pictureMove(QMouseEvent* e) {
    const int code = buttonCode(e->buttons());
    if (code <= 0) return;
    const QPointF p = e->position();
    DragScroll(round16(p.x()), round16(p.y()));
    if (code == 1) {
        m_area.dragPicture(p.x(), p.y());
        syncArea();
    }
}

void PictureFrame::pictureRelease(QMouseEvent* e) {
    const QPointF p = e->position();
    DragScroll(round16(p.x()), round16(p.y()));
    if (e->button() != Qt::LeftButton) return;
    m_area.releasePicture(p.x(), p.y());
    syncArea();
}

void PictureFrame::barPress(int i, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_area.pressBar(e->position().x(), e->position().y());
    m_bars[i]->raise();
}

void PictureFrame::barDrag(int i, QMouseEvent* e) {
    const QPointF p = e->position();
    DragScroll(round16(p.x() + m_bars[i]->x()), round16(p.y() + m_bars[i]->y()));
    m_area.dragBar(i, p.x(), p.y());
    if (m_area.AreaFlg) AreaView();
    Q_EMIT areaChanged();
}

void PictureFrame::arrowKey(int key) {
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
    if (platform::acceptAsCopy(e)) Q_EMIT dropped(e->mimeData());
}

} // namespace zumbrel::mainwindow
