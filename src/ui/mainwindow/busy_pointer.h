// The busy pointer over a window while a long step holds the user-interface thread.
#pragma once

#include <QWidget>

namespace zumbrel::mainwindow {

class BusyPointer {
public:
    explicit BusyPointer(QWidget* window) : m_window(window) {
        m_window->setCursor(Qt::WaitCursor);
    }
    ~BusyPointer() { m_window->unsetCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    QWidget* m_window;
};

} // namespace zumbrel::mainwindow
