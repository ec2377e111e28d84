// Qt's own file dialog set up as the program's: filter names once, no file read to show the
// list, and the save dialog's rule that the folder must exist.
#pragma once

#include "dialogs/cls_com_dlg.h"

#include <QFileDialog>
#include <QFileIconProvider>

#include <functional>

namespace zumbrel::dialogs {

// Icons and type names from the name and the kind of entry alone. Qt's own provider reads a
// file's first bytes to tell its type, on the interface thread too: a file that blocks on
// reading (/proc/kmsg) froze the dialog and the program for good.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

class FileDialog : public QFileDialog {
public:
    explicit FileDialog(const FileDialogRequest& request);

    // Shows a message over the dialog; tests record it instead.
    std::function<void(QWidget* owner, const QString& text)> warn;

    // The chosen path and the 1-based filter index, once accepted.
    FileDialogResult result() const;

    // The message for a save into a folder that does not exist, "" when the folder is there.
    static QString missingFolderMessage(const QString& path);

    void accept() override;

private:
    NameOnlyIconProvider m_icons;
    QStringList m_filters;
    QStringList m_names; // the filters as the list shows them
    bool m_pathMustExist = false;
};

} // namespace zumbrel::dialogs
