// The one open/save file dialog object that the windows share, over a replaceable backend.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace zumbrel::dialogs {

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
    FileDialogResult run(const FileDialogRequest& request) override;
};

class clsComDlg {
public:
    explicit clsComDlg(FileDialogBackend& backend) : m_backend(&backend) {}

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
    FileDialogRequest request(int action) const;

private:
    FileDialogBackend* m_backend;
};

} // namespace zumbrel::dialogs
