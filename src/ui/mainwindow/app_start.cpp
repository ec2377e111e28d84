#include "mainwindow/app_start.h"

#include "dialogs/cls_com_dlg.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/launcher_port.h"
#include "platform/messenger.h"
#include "platform/services.h"
#include "platform/single_instance.h"
#include "platform/termination.h"
#include "settings/settings.h"
#include "text/command_line.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace zumbrel::mainwindow {

using text::commandLineOf;
using text::commandLinePath;

namespace {

// The file of a command line as another instance gets it: absolute, "" for none.
QString forwardedFile(const QStringList& arguments) {
    const QString path = commandLinePath(commandLineOf(arguments));
    // The running instance has a working folder of its own.
    if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
    return QDir::currentPath() + u'/' + path;
}

} // namespace

void openForwarded(fomMain& window, const QString& file) {
    if (window.isMinimized()) window.showNormal();
    window.raise();
    window.activateWindow();
    if (file.isEmpty()) return;
    // A drop cannot happen during a conversion or under a modal dialog either: the file waits.
    if (window.convertRunning() || QApplication::activeModalWidget()) {
        QPointer<fomMain> later(&window);
        QTimer::singleShot(200, &window, [later, file] {
            if (later) openForwarded(*later, file);
        });
        return;
    }
    // The same rules, and messages, as for a first start's file.
    window.openNamedFile(file);
}

int runZumbrel(const StartOptions& options) {
    platform::SingleInstance instance(options.instanceFolder);
    const QString file = forwardedFile(options.arguments);
    if (instance.activateRunning(file)) return 0;
    if (instance.listen() == platform::Listening::TakenByAnother) {
        // Started at the same moment as another instance, which holds the folder: give it a
        // moment to answer; should it never, this one runs on its own.
        for (int i = 0; i < 30; ++i) {
            if (instance.activateRunning(file)) return 0;
            QThread::msleep(100);
        }
    }

    settings::AppState state;
    state.IniPath = options.iniPath;
    platform::BoxMessenger messenger;
    platform::QtFileDialogBackend dialogBackend(messenger);
    dialogs::clsComDlg comDlg(dialogBackend);
    platform::Services services = platform::desktopServices(messenger, dialogBackend);
    // The text view asks for the main window's picture only once both exist.
    fomMain* mainWindow = nullptr;
    textview::TextViewLauncher launcher(
        state, services, comDlg, [&mainWindow] { return mainWindow->workPicture(); },
        [&mainWindow] { return mainWindow->convertedColors(); });
    LauncherPort textView(launcher);
    fomMain window(state, services, comDlg, textView,
                   {commandLineOf(options.arguments), options.manualPaths});
    mainWindow = &window;
    launcher.setNeighbour(&window, [&window] { return window.lookedAt(); });
    messenger.setParent(&window);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window](const QString& forwarded) { openForwarded(window, forwarded); });
    platform::TerminationRequests termination;
    QObject::connect(&termination, &platform::TerminationRequests::requested, &window,
                     &fomMain::closeFromSystem);
    window.show();
    return QApplication::exec();
}

} // namespace zumbrel::mainwindow
