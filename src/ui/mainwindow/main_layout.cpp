/*
 * Lays out the viewport, its two scroll bars and the tray for a new inner size in twips: the
 * height first, then the width, each only under its own condition.
 */
#include "mainwindow/main_layout.h"

namespace zumbrel::mainwindow {

void mainResize(MainLayout& l, int innerWidth, int innerHeight) {
    if (innerHeight > l.tray.height() + l.hsc.height()) {
        l.bord.moveTo(0, 0);
        l.bord.setHeight(innerHeight - l.tray.height() - l.hsc.height());
        l.hsc.moveTo(0, l.bord.height());
        l.vsc.moveTop(0);
        l.vsc.setHeight(l.bord.height());
        l.tray.moveTo(0, l.hsc.top() + l.hsc.height());
    }
    int newWidth;
    // If the window is narrower than the tray, the viewport takes the tray's width less the bar
    // (6375 - 255 = 6120), unless it is already at least that wide.
    if (innerWidth >= l.tray.width())
        newWidth = innerWidth - l.vsc.width();
    else if (l.tray.width() - l.vsc.width() > l.bord.width())
        newWidth = l.tray.width() - l.vsc.width();
    else
        return;
    l.bord.moveTo(0, 0);
    l.bord.setWidth(newWidth);
    l.hsc.moveLeft(0);
    l.hsc.setWidth(newWidth);
    l.vsc.moveTo(newWidth, 0);
}

} // namespace zumbrel::mainwindow
