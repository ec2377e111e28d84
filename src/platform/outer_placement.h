// Placing a top-level window by its outer rectangle, frame included, although the frame is
// known only once the window manager has framed the shown window.
#pragma once

#include <QList>
#include <QRect>

#include <functional>
#include <optional>

class QEvent;
class QWidget;

namespace zumbrel::settings {
struct Placement;
}

namespace zumbrel::platform {

// A stored outer rectangle moved and shrunk so that it lies on the available area: a placement
// from another screen layout must not leave the title bar out of reach, nor a size next to
// nothing leave the window empty (at least kMinOuterSize, as far as the area allows).
inline constexpr QSize kMinOuterSize(200, 150);
QRect clampOnScreen(const QRect& outer, const QRect& available);

// Where a window of outer size goes so that it stands beside the neighbour's outer rectangle
// without covering it: to its right, else below it, within the available area; nullopt when
// neither side has room.
std::optional<QRect> besideNeighbour(const QRect& neighbour, QSize size, const QRect& available);

// Where a window of outer size, on the available area, covers the least of what the user looks
// at: the rectangles of keepClear, the first counting before the next, then the neighbour. The
// places tried are the area's corners and the places beside each edge of the neighbour.
QRect leastCovering(const QRect& neighbour, QSize size, const QRect& available,
                    const QList<QRect>& keepClear);

class OuterPlacement {
public:
    // Shows the outer rectangle, kept on screen. The client area holds it for now; the frame
    // comes off when it appears. stored: the rectangle comes from the settings (see unmoved()).
    void place(QWidget* window, const QRect& outer, bool stored = true);
    // Shows the stored outer rectangle (twips); the stored state is set apart (applyState).
    void placeStored(QWidget* window, const settings::Placement& stored);
    // Centres the window at its present size with the frame around it on the primary screen:
    // the frame is counted as soon as it is known.
    void centre(QWidget* window);
    // The window's event(): runs the base class's handler, then takes the frame off once it is
    // known. A deferred delete ends in the base handler: nothing of the window is used after it.
    bool event(QWidget* window, QEvent* event, const std::function<bool(QEvent*)>& base);
    // The normal-state rectangle with the frame around it, as it is to be stored.
    QRect outerNormal(const QWidget* window) const;
    // The window still stands where place() put it: the stored values are to stay as they are,
    // even where they were moved onto the screen.
    bool unmoved(const QWidget* window) const;
    // Records the state and, unless the window stands where it was put, the normal-state outer
    // rectangle in twips.
    void record(const QWidget* window, settings::Placement& stored) const;

    // The stored state: 0 normal, 1 minimised, 2 maximised (full screen counts as maximised).
    static qint16 storedState(const QWidget* window);
    static void applyState(QWidget* window, qint16 state);

private:
    void onEvent(QWidget* window, const QEvent* event);

    enum class Pending { None, Place, Centre };
    QRect m_outer;  // the outer rectangle shown
    QRect m_placed; // outerNormal() right after placing, to tell a move by the user
    Pending m_pending = Pending::None;
    bool m_placedByStore = false;
};

} // namespace zumbrel::platform
