// What the windows ask of the desktop beyond their own widgets, in one place: the program passes
// the real services, tests pass scripted ones.
#pragma once

#include <functional>

class QDialog;
class QUrl;

namespace zumbrel::platform {

class FileDialogBackend;
class Messenger;

struct Services {
    Messenger& messenger;
    FileDialogBackend& fileDialogs;
    // Opens a file or address in the desktop's program for it; false when nothing opened it.
    std::function<bool(const QUrl&)> openUrl;
    // Runs a modal dialog to its end and returns its result.
    std::function<int(QDialog&)> runDialog;
};

// The desktop's own: QDesktopServices and QDialog::exec.
Services desktopServices(Messenger& messenger, FileDialogBackend& fileDialogs);

} // namespace zumbrel::platform
