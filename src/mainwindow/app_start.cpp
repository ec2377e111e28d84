#include "mainwindow/app_start.h"

#include "dialogs/cls_com_dlg.h"
#include "mainwindow/command_line.h"
#include "mainwindow/fom_main.h"
#include "platform/messenger.h"
#include "platform/single_instance.h"
#include "settings/settings.h"

#include <QApplication>

namespace zumbrel::mainwindow {

int runZumbrel(const StartOptions& options) {
    platform::SingleInstance instance(options.instanceName);
    if (instance.activateRunning()) return 0;
    instance.listen();

    settings::AppState state;
    state.IniPath = options.iniPath;
    dialogs::QtFileDialogBackend dialogBackend;
    dialogs::clsComDlg comDlg(dialogBackend);
    platform::BoxMessenger messenger;
    fomMain window(state, messenger, comDlg,
                   {commandLineOf(options.arguments), options.manualPath});
    messenger.setParent(&window);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized()) window.showNormal();
        window.raise();
        window.activateWindow();
    });
    window.show();
    return QApplication::exec();
}

} // namespace zumbrel::mainwindow
