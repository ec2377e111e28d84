#include "mainwindow/tone_slider.h"

#include "platform/twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace zumbrel::mainwindow {

using command::SliderModel;
namespace {

// The 5 x 7 triangles: black pointing right on the low button, white pointing left on the high.
QIcon triangleIcon(bool pointRight) {
    QImage img(5, 7, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QRgb colour = pointRight ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int y = 0; y < 7; ++y) {
        const int reach = 3 - std::abs(y - 3); // 0, 1, 2, 3, 2, 1, 0
        for (int x = 0; x <= reach; ++x)
            img.setPixel(pointRight ? x + 1 : 3 - x, y, colour);
    }
    return QIcon(QPixmap::fromImage(img));
}

// The face the triangles were drawn for is silver, the pictures' transparent colour; on the light
// face of today's styles the high thumb's white triangle could not be seen. The style lightens
// the face towards the top, where the triangle's tip is: this base is drawn as about silver.
constexpr QRgb kThumbFace = qRgb(168, 168, 168);

} // namespace

ToneSlider::ToneSlider(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("picSlider"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("cmdSlider%1").arg(i));
        b->setIcon(triangleIcon(i == SliderModel::LowBtn));
        b->setIconSize(QSize(5, 7));
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, QColor(kThumbFace));
        b->setPalette(pal);
        // Reached by Tab for the arrow keys' fine control; Tab goes on from the low to the high.
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        m_buttons[i] = b;
    }
    placeButtons();
}

void ToneSlider::placeButtons() {
    const QRect inner = contentsRect();
    for (int i = 0; i < 2; ++i)
        m_buttons[i]->setGeometry(inner.left() + platform::twipsToPixelsX(m_model.left(i)),
                                  inner.top(), platform::twipsToPixelsX(m_model.buttonWidth(i)),
                                  platform::twipsToPixelsY(m_model.height()));
    update();
}

void ToneSlider::resetRange() {
    m_model.resetRange();
    placeButtons();
}

void ToneSlider::moveButton(int index, double x) {
    m_model.moveButton(index, x);
    placeButtons();
}

void ToneSlider::moveTo(int index, double p) {
    m_model.moveTo(index, p);
    placeButtons();
}

void ToneSlider::showRange() {
    placeButtons(); // the model may have been moved directly
    Q_EMIT viewed(m_model.lowText(), m_model.highText());
}

bool ToneSlider::eventFilter(QObject* watched, QEvent* event) {
    const int index = watched == m_buttons[0] ? 0 : watched == m_buttons[1] ? 1 : -1;
    if (index < 0) return QFrame::eventFilter(watched, event);
    const auto type = event->type();
    if (type == QEvent::KeyPress && stepKey(index, static_cast<QKeyEvent*>(event))) return true;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QFrame::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    const double x = platform::pixelsToTwipsX(me->position().x());
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (me->button() == Qt::LeftButton) {
            m_model.MovePosX = std::nearbyint(x);
            m_model.SliderFlg = true;
        }
    } else if (type == QEvent::MouseMove) {
        if (me->buttons() == Qt::LeftButton && m_model.SliderFlg) {
            moveButton(index, x);
            showRange();
        }
    } else if (me->button() == Qt::LeftButton && m_model.SliderFlg) {
        moveButton(index, x);
        showRange();
        m_model.SliderFlg = false;
    }
    return true; // the button never clicks: it is only dragged
}

bool ToneSlider::stepKey(int index, const QKeyEvent* e) {
    int steps = 0;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        steps = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        steps = 1;
        break;
    case Qt::Key_Space: // the thumb is no push button
        return true;
    default:
        return false;
    }
    if (e->modifiers() & Qt::ShiftModifier) steps *= 10;
    if (m_model.SliderFlg) return true; // a drag is under way
    m_model.stepShown(index, steps);
    placeButtons();
    showRange();
    return true;
}

void ToneSlider::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT doubleClicked();
}

void ToneSlider::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inner = contentsRect();
    const int right = inner.left() + platform::twipsToPixelsX(m_model.width());
    const int upperY = inner.top() + platform::twipsToPixelsY(m_model.upperGrooveY());
    const int lowerY = inner.top() + platform::twipsToPixelsY(m_model.lowerGrooveY());
    const int upperStart = inner.left() + platform::twipsToPixelsX(m_model.upperGrooveStart());
    const int lowerEnd = inner.left() + platform::twipsToPixelsX(m_model.lowerGrooveEnd());
    const auto groove = [&](int x1, int x2, int y) {
        p.fillRect(QRect(QPoint(x1, y), QPoint(x2, y + 1)), palette().color(QPalette::Dark));
        p.fillRect(QRect(QPoint(x1, y + 1), QPoint(x2, y + 1)), palette().color(QPalette::Light));
    };
    groove(upperStart, right, upperY);
    groove(inner.left(), lowerEnd, lowerY);
}

} // namespace zumbrel::mainwindow
