#include "platform/outer_placement.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace zumbrel::platform {
namespace {

QMargins frameMargins(const QWidget* w) {
    const QRect f = w->frameGeometry(), c = w->geometry();
    return {c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom()};
}

bool restored(const QWidget* w) {
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace

void OuterPlacement::place(QWidget* window, const QRect& outer) {
    m_outer = outer;
    m_pending = true;
    window->setGeometry(outer);
}

void OuterPlacement::onEvent(QWidget* window, const QEvent* event) {
    // The frame appears without moving the client area: look at the first paint and activation
    // too. A change of state is no moment to look: the frame of the old state is still reported.
    static constexpr QEvent::Type kFrameEvents[] = {QEvent::Show, QEvent::Move, QEvent::Resize,
                                                    QEvent::Paint, QEvent::WindowActivate};
    if (!m_pending || !window->isVisible() || !restored(window) ||
        std::ranges::count(kFrameEvents, event->type()) == 0)
        return;
    const QMargins m = frameMargins(window);
    if (m.isNull()) return;
    m_pending = false;
    window->setGeometry(m_outer.marginsRemoved(m));
}

QRect OuterPlacement::outerNormal(const QWidget* window) const {
    const QRect r = !restored(window) && window->normalGeometry().isValid()
                        ? window->normalGeometry()
                        : window->geometry();
    // While the frame has not come off, the client area holds the whole outer rectangle.
    return m_pending ? r : r.marginsAdded(frameMargins(window));
}

} // namespace zumbrel::platform
