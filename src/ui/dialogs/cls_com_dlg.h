// The one open/save file dialog object that the windows share, over a replaceable backend.
#pragma once

#include "platform/file_dialog.h"

#include <QString>

class QWidget;

namespace zumbrel::dialogs {

class clsComDlg {
public:
    explicit clsComDlg(platform::FileDialogBackend& backend) : m_backend(&backend) {}

    QString DefaultExt;
    QString DialogTitle;
    QString Filter;
    qint32 Flags = 0;
    QWidget* OwnerhWnd = nullptr;
    QString FileName;
    qint32 FilterIndex = 0;

    // 1 shows the open dialog, 2 the save dialog; FileName receives the chosen path or "".
    void setAction(int action);

    // The request a showing would make, for tests and the backend.
    platform::FileDialogRequest request(int action) const;

private:
    platform::FileDialogBackend* m_backend;
};

} // namespace zumbrel::dialogs
