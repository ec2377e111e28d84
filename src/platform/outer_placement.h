// Placing a top-level window by its outer rectangle, frame included, although the frame is
// known only once the window manager has framed the shown window.
#pragma once

#include <QRect>

class QEvent;
class QWidget;

namespace zumbrel::platform {

class OuterPlacement {
public:
    // Gives the outer rectangle to the client area for now; the frame comes off when it appears.
    void place(QWidget* window, const QRect& outer);
    // Call from the window's event(): takes the frame off once it is known.
    void onEvent(QWidget* window, const QEvent* event);
    // The normal-state rectangle with the frame around it, as it is to be stored.
    QRect outerNormal(const QWidget* window) const;
    bool pending() const { return m_pending; }

private:
    QRect m_outer;
    bool m_pending = false;
};

} // namespace zumbrel::platform
