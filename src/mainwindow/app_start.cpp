/*
 * Starts the program. It first asks a running instance to come to the front and exits if one
 * answers; otherwise it claims the instance name and builds the shared objects: the settings
 * state, the file dialog with its Qt backend, the messenger, the main window and the text view
 * launcher. All of them live on this function's stack, so they exist for the whole event loop that
 * exec runs. The main window reaches the text view only through LauncherPort.
 */
#include "mainwindow/app_start.h"

#include "dialogs/cls_com_dlg.h"
#include "mainwindow/command_line.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/text_view_port.h"
#include "platform/messenger.h"
#include "platform/single_instance.h"
#include "platform/termination.h"
#include "settings/settings.h"
#include "textview/text_view_launcher.h"

#include <QApplication>
#include <QThread>

namespace zumbrel::mainwindow {

namespace {
// The main window's view of the one text view window.
class LauncherPort : public TextViewPort {
public:
    // Each member forwards straight to the launcher, which is held by reference and not owned.
    explicit LauncherPort(textview::TextViewLauncher& launcher) : m_launcher(launcher) {}
    void View(const QString& text) override { m_launcher.View(text); }
    void Read(const QString& path) override { m_launcher.Read(path); }
    bool isLoaded() const override { return m_launcher.isLoaded(); }
    void closeWindow() override { m_launcher.closeWindow(); }
    void resetCaption() override { m_launcher.resetCaption(); }

private:
    textview::TextViewLauncher& m_launcher;
};
} // namespace

int runZumbrel(const StartOptions& options) {
    platform::SingleInstance instance(options.instanceName);
    if (instance.activateRunning()) return 0;
    if (!instance.listen()) {
        // Started at the same moment as another instance, which holds the name: give it a
        // moment to answer; should it never, this one runs on its own.
        for (int i = 0; i < 30; ++i) {
            if (instance.activateRunning()) return 0;
            QThread::msleep(100);
        }
    }

    settings::AppState state;
    state.IniPath = options.iniPath;
    dialogs::QtFileDialogBackend dialogBackend;
    dialogs::clsComDlg comDlg(dialogBackend);
    platform::BoxMessenger messenger;
    fomMain window(state, messenger, comDlg,
                   {commandLineOf(options.arguments), options.manualPath});
    messenger.setParent(&window);
    textview::TextViewLauncher launcher(state, messenger, comDlg,
                                        [&window] { return window.workPicture(); });
    LauncherPort textView(launcher);
    window.setTextView(&textView);
    // A second start's activation request restores a minimized main window before raising and
    // activating it.
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    });
    platform::TerminationRequests termination;
    // A termination request from the system is routed to the main window's closeFromSystem.
    QObject::connect(&termination, &platform::TerminationRequests::requested, &window,
                     &fomMain::closeFromSystem);
    window.show();
    // Returns exec's exit code once the event loop ends.
    return QApplication::exec();
}

} // namespace zumbrel::mainwindow
