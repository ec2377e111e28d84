/*
 * Builds the program's real desktop services: URLs open through QDesktopServices and dialogs run
 * modally through exec().
 */
#include "platform/services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QUrl>

namespace zumbrel::platform {

Services desktopServices(Messenger& messenger, FileDialogBackend& fileDialogs) {
    // Services holds both backends by reference, so they must outlive the returned value.
    return {messenger, fileDialogs, [](const QUrl& url) { return QDesktopServices::openUrl(url); },
            [](QDialog& dialog) { return dialog.exec(); }};
}

} // namespace zumbrel::platform
