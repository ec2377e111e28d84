// Live conversion: while 自動変換 is on, every change of the conversion controls, the tone slider
// or the area converts again, and the text view shows the new text where it stands.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QAction;

namespace zumbrel::mainwindow {

class fomMain;

class LiveConvert : public QObject {
    Q_OBJECT
public:
    // Adds the command to the window's 編集 menu, on or off as its file beside the settings file
    // says, and follows the window's controls.
    explicit LiveConvert(fomMain& window);

    QAction* action() const { return m_action; }
    bool isOn() const;
    bool running() const { return m_running; }
    // A run is under way or due, or the view still renders the last one.
    bool pending() const;

    // Something the text depends on has changed: converts once the current round of events is
    // done, however many changes it brings. A change during a run makes that run stale: it is
    // stopped, its text dropped, and the latest state runs instead.
    void request();
    // The tone range has changed: as request(), but a run under way finishes and is shown before
    // the latest state runs, so that a drag of the slider is followed rather than each run giving
    // way to the next.
    void requestToneChange();

private:
    void switched(bool on);
    void save();
    void run();
    bool viewRendering() const;
    void requestRun(bool stopRunning);

    fomMain& m_window;
    QAction* m_action = nullptr;
    QString m_path;
    QTimer m_due;
    bool m_running = false;
    bool m_stale = false;
    bool m_dropped = false; // the run under way was stopped: its text is not shown
};

} // namespace zumbrel::mainwindow
