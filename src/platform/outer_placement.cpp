/*
 * Places top-level windows by their outer rectangle, frame included, although Qt sets geometry by
 * the client area. place() and centre() set a first geometry and mark the work as pending. event()
 * passes each event to the window's base handler and then to onEvent(), which acts once the window
 * is visible, in normal state and reporting nonzero frame margins. It then either removes the
 * margins from the requested outer rectangle or recentres the framed size. record() stores the
 * normal outer rectangle as twips unless the window still sits where stored values put it. The
 * free functions clamp a rectangle to a screen area, put it beside a neighbour, or pick the spot
 * that covers the least.
 */
#include "platform/outer_placement.h"

#include "platform/twips.h"
#include "settings/settings.h"
#include "view/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zumbrel::platform {
namespace {

QMargins frameMargins(const QWidget* w) {
    const QRect f = w->frameGeometry(), c = w->geometry();
    // Frame thickness on each side; all zero until the window manager has put a frame on the
    // window.
    return {c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom()};
}

bool restored(const QWidget* w) {
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The available area of the screen that shows most of the rectangle, else the primary one.
QRect availableFor(const QRect& outer) {
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestArea = 0;
    // The screen with the largest overlap wins; with no overlap the primary screen stays, and with
    // no screen at all the rectangle itself is returned.
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(outer);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best ? best->availableGeometry() : outer;
}

} // namespace

QRect clampOnScreen(const QRect& outer, const QRect& available) {
    if (available.isEmpty()) return outer;
    // The size shrinks to the area but not below kMinOuterSize unless the area is smaller still;
    // then the position shifts inward. With an area of 0,0 1920x1080, x 1800 and width 400, x
    // becomes 1520.
    const int w = std::clamp(outer.width(), std::min(kMinOuterSize.width(), available.width()),
                             available.width());
    const int h = std::clamp(outer.height(), std::min(kMinOuterSize.height(), available.height()),
                             available.height());
    const int x = std::clamp(outer.x(), available.left(), available.left() + available.width() - w);
    const int y = std::clamp(outer.y(), available.top(), available.top() + available.height() - h);
    return {x, y, w, h};
}

std::optional<QRect> besideNeighbour(const QRect& neighbour, QSize size, const QRect& available) {
    // Right of the neighbour first, then below it. With an area height of 1080, a neighbour top of
    // 900 and a height of 300, y becomes min(900, 780) = 780.
    if (size.isEmpty() || !available.intersects(neighbour)) return std::nullopt;
    // The free side is shared with the neighbour's top or left edge as far as the area allows.
    const int right = neighbour.right() + 1;
    if (right + size.width() <= available.right() + 1 && size.height() <= available.height()) {
        const int y = std::min(neighbour.top(), available.bottom() + 1 - size.height());
        return QRect(QPoint(right, y), size);
    }
    const int below = neighbour.bottom() + 1;
    if (below + size.height() <= available.bottom() + 1 && size.width() <= available.width()) {
        const int x = std::min(neighbour.left(), available.right() + 1 - size.width());
        return QRect(QPoint(x, below), size);
    }
    return std::nullopt;
}

QRect leastCovering(const QRect& neighbour, QSize size, const QRect& available,
                    const QList<QRect>& keepClear) {
    const int w = size.width(), h = size.height();
    const QRect a = available, n = neighbour;
    // The four corners of the area, then the four sides of the neighbour, in this order of
    // preference.
    const QPoint tries[] = {
        a.topLeft(),
        {a.right() + 1 - w, a.top()},
        {a.left(), a.bottom() + 1 - h},
        {a.right() + 1 - w, a.bottom() + 1 - h},
        {n.right() + 1, n.top()},
        {n.left() - w, n.top()},
        {n.left(), n.bottom() + 1},
        {n.left(), n.top() - h},
    };
    QList<QRect> spots = keepClear;
    // The neighbour comes last, so it counts only when the keepClear areas are covered equally.
    spots.append(neighbour);
    const auto covered = [&spots](const QRect& r) {
        QList<qint64> areas;
        for (const QRect& spot : spots) {
            const QRect common = spot.intersected(r);
            areas.append(qint64(common.width()) * common.height());
        }
        return areas;
    };
    QRect best;
    QList<qint64> bestCovered;
    for (const QPoint& at : tries) {
        const QRect r = clampOnScreen(QRect(at, size), available);
        const QList<qint64> c = covered(r);
        // QList compares lexicographically: the least overlap with the first keepClear rectangle
        // wins, and ties go to the next one. Equal lists keep the earlier candidate, and each
        // candidate is clamped first.
        if (best.isNull() || c < bestCovered) {
            best = r;
            bestCovered = c;
        }
    }
    return best;
}

void OuterPlacement::place(QWidget* window, const QRect& outer, bool stored) {
    // The whole outer rectangle is set as the client geometry for now; onEvent() takes the margins
    // off once the frame is known.
    m_outer = clampOnScreen(outer, availableFor(outer));
    m_pending = Pending::Place;
    m_placedByStore = stored;
    window->setGeometry(m_outer);
    m_placed = outerNormal(window);
}

void OuterPlacement::placeStored(QWidget* window, const settings::Placement& stored) {
    place(window, twipsToPixels(stored.Left, stored.Top, stored.Width, stored.Height));
}

bool OuterPlacement::event(QWidget* window, QEvent* event,
                           const std::function<bool(QEvent*)>& base) {
    // The base handler may delete the window, so onEvent() must not touch it afterwards.
    if (event->type() == QEvent::DeferredDelete) return base(event);
    const bool done = base(event);
    onEvent(window, event);
    return done;
}

void OuterPlacement::record(const QWidget* window, settings::Placement& stored) const {
    stored.State = storedState(window);
    // The state is always stored; the coordinates are stored only once the window has moved or
    // been resized.
    if (unmoved(window)) return; // where it was put: the stored values stay
    const QRect r = outerNormal(window);
    view::storeTwips(stored.Left, pixelsToTwipsX(r.left()));
    view::storeTwips(stored.Top, pixelsToTwipsY(r.top()));
    view::storeTwips(stored.Width, pixelsToTwipsX(r.width()));
    view::storeTwips(stored.Height, pixelsToTwipsY(r.height()));
}

qint16 OuterPlacement::storedState(const QWidget* window) {
    const Qt::WindowStates st = window->windowState();
    // 1 for minimised, 2 for maximised or full screen, 0 for normal; applyState() reads the same
    // codes and leaves 0 as it is.
    return st & Qt::WindowMinimized ? 1 : st & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 2 : 0;
}

void OuterPlacement::applyState(QWidget* window, qint16 state) {
    if (state == 2)
        window->setWindowState(Qt::WindowMaximized);
    else if (state == 1)
        window->setWindowState(Qt::WindowMinimized);
}

void OuterPlacement::centre(QWidget* window) {
    m_pending = Pending::Centre;
    m_placedByStore = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Until the frame is known, the client area alone is centred.
    QRect r(QPoint(), window->size());
    r.moveCenter(screen->geometry().center());
    window->setGeometry(r);
}

void OuterPlacement::onEvent(QWidget* window, const QEvent* event) {
    // The frame appears without moving the client area: look at the first paint and activation
    // too. A change of state is no moment to look: the frame of the old state is still reported.
    static constexpr QEvent::Type kFrameEvents[] = {QEvent::Show, QEvent::Move, QEvent::Resize,
                                                    QEvent::Paint, QEvent::WindowActivate};
    // Works once per request: the first qualifying event with nonzero margins clears m_pending.
    if (m_pending == Pending::None || !window->isVisible() || !restored(window) ||
        std::ranges::count(kFrameEvents, event->type()) == 0)
        return;
    const QMargins m = frameMargins(window);
    if (m.isNull()) return;
    const Pending was = m_pending;
    m_pending = Pending::None;
    if (was == Pending::Place) {
        window->setGeometry(m_outer.marginsRemoved(m));
        // Taken again now that nothing is pending, so outerNormal() adds the margins and unmoved()
        // compares outer rectangles alike.
        m_placed = outerNormal(window);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize outer = window->size().grownBy(m);
    // On a screen 1920 wide, a client 800 wide with 8-pixel sides is 816 outer: the frame's left
    // edge is at 552 and the client's at 560.
    const QPoint topLeft(area.x() + (area.width() - outer.width()) / 2,
                         area.y() + (area.height() - outer.height()) / 2);
    window->setGeometry(QRect(topLeft + QPoint(m.left(), m.top()), window->size()));
}

QRect OuterPlacement::outerNormal(const QWidget* window) const {
    // Minimised or maximised windows report their normal geometry, so the restored size is the one
    // recorded.
    const QRect r = !restored(window) && window->normalGeometry().isValid()
                        ? window->normalGeometry()
                        : window->geometry();
    // While the frame has not come off, the client area holds the whole outer rectangle.
    return m_pending == Pending::Place ? r : r.marginsAdded(frameMargins(window));
}

bool OuterPlacement::unmoved(const QWidget* window) const {
    // Only placements taken from stored values count as unmoved; a centred window always records
    // its rectangle.
    return m_placedByStore && outerNormal(window) == m_placed;
}

} // namespace zumbrel::platform
