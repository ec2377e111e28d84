// The application's start: the single-instance check, the shared objects, the main window.
#pragma once

#include <QString>
#include <QStringList>

namespace zumbrel::mainwindow {

class fomMain;

struct StartOptions {
    QStringList arguments;  // after the program name; joined into one path
    QString instanceFolder; // "" runs without the single-instance rule
    QString iniPath;
    QStringList manualPaths; // where the manual may be, in order
};

// Runs the program until its main window closes; returns at once, writing nothing, when another
// instance is running (that one is brought to the front and opens the file of the command line).
int runZumbrel(const StartOptions& options);

// A later instance's file opens in window as a first start's file would, once no conversion runs
// and no modal dialog is open; the window comes to the front.
void openForwarded(fomMain& window, const QString& file);

} // namespace zumbrel::mainwindow
