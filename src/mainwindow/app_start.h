// The application's start: the single-instance check, the shared objects, the main window.
#pragma once

#include <QString>
#include <QStringList>

namespace zumbrel::mainwindow {

struct StartOptions {
    QStringList arguments; // after the program name; joined into one path
    QString instanceName;
    QString iniPath;
    QString manualPath;
};

// Runs the program until its main window closes; returns at once, writing nothing, when another
// instance is running (that one is brought to the front).
int runZumbrel(const StartOptions& options);

} // namespace zumbrel::mainwindow
