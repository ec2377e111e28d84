// The file dialog backend: the request the windows make and Qt's own file dialog set up as the
// program's: filter names once, no file read to show the
// list, and the save dialog's rule that the folder must exist.
#pragma once

#include "engine/outcome.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QList>
#include <QString>

namespace zumbrel::platform {

class Messenger;

// Dialog option bits the callers pass; the backend honours the ones that matter here.
inline constexpr qint32 kFlagFileMustExist = 0x1000;
inline constexpr qint32 kFlagPathMustExist = 0x800;
inline constexpr qint32 kOpenFlags = 0x281004;
inline constexpr qint32 kSaveFlags = 0x280804;

struct FileFilter {
    QString description; // "ﾃｷｽﾄﾌｧｲﾙ(txt)"
    QString patterns;    // "*.txt" or "*.bmp;*.dib"
};

// "desc|pat|desc|pat" into pairs; an odd last part gets an empty pattern list.
QList<FileFilter> parseFilter(const QString& filter);
// The toolkit's form of one pair: "desc (*.a *.b)"; "*.*" becomes "*", so names without a dot
// are listed too.
QString toolkitFilter(const FileFilter& f);

struct FileDialogRequest {
    bool save = false;
    QWidget* owner = nullptr;
    QString title;
    QList<FileFilter> filters;
    int filterIndex = 1; // 1-based
    QString folder;      // "" lets the platform choose
    QString name;        // proposed in the name box, at most 255 characters
    qint32 flags = 0;
};

struct FileDialogResult {
    QString path; // empty when cancelled or failed
    int filterIndex = 1;
};

class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    virtual FileDialogResult run(const FileDialogRequest& request) = 0;
};

// Qt's file dialog: filters, the proposed name in the proposed folder, no overwrite question.
class QtFileDialogBackend : public FileDialogBackend {
public:
    explicit QtFileDialogBackend(Messenger& messenger) : m_messenger(messenger) {}
    FileDialogResult run(const FileDialogRequest& request) override;

private:
    Messenger& m_messenger;
};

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
    // Messages about the dialog's own work are shown over it.
    FileDialog(const FileDialogRequest& request, Messenger& messenger);

    // The chosen path and the 1-based filter index, once accepted.
    FileDialogResult result() const;

    // Refuses a save into a folder that does not exist.
    static Status folderExists(const QString& path);

    void accept() override;

private:
    Messenger& m_messenger;
    NameOnlyIconProvider m_icons;
    QStringList m_filters;
    QStringList m_names; // the filters as the list shows them
    bool m_pathMustExist = false;
};

} // namespace zumbrel::platform
