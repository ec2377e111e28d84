// The main window's layout in twips: the design places, the resize rules, fitting a scroll bar.
#pragma once

#include <QRect>

namespace zumbrel::mainwindow {

// Design inner size of the main window, twips.
inline constexpr int kDesignInnerWidth = 6375;
inline constexpr int kDesignInnerHeight = 4695;

// Places of the viewport, its two scroll bars and the control tray (twips, window's inner area).
struct MainLayout {
    QRect bord{0, 0, 3375, 2655};
    QRect hsc{0, 2760, 3375, 255};
    QRect vsc{3480, 0, 255, 2655};
    QRect tray{0, 3360, 6375, 1335};
    bool operator==(const MainLayout&) const = default;
};

// Follows a new inner size: the tray stays at the bottom, the viewport takes the rest, and the
// layout never gets narrower than the tray nor changes when the window is too low for it.
void mainResize(MainLayout& layout, int innerWidth, int innerHeight);

} // namespace zumbrel::mainwindow
