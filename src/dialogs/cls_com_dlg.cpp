#include "dialogs/cls_com_dlg.h"

#include "dialogs/path_functions.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zumbrel::dialogs {

QList<FileFilter> parseFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FileFilter> out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        if (parts[i].isEmpty() && patterns.isEmpty()) continue;
        out.append({parts[i], patterns});
    }
    return out;
}

QString toolkitFilter(const FileFilter& f) {
    QStringList patterns = f.patterns.split(u';', Qt::SkipEmptyParts);
    // "*.*" means every file; the toolkit's wildcard would demand a dot in the name.
    for (QString& p : patterns)
        if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    return f.description + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
}

FileDialogRequest clsComDlg::request(int action) const {
    FileDialogRequest r;
    r.save = action == 2;
    r.owner = OwnerhWnd;
    r.title = DialogTitle;
    r.filters = parseFilter(Filter);
    r.filterIndex = FilterIndex;
    r.name = FileNameGet(FileName).left(255);
    r.folder = DirNameGet(FileName);
    r.flags = Flags;
    return r;
}

void clsComDlg::setAction(int action) {
    const FileDialogResult result = m_backend->run(request(action));
    FileName = result.path;
    if (!result.path.isEmpty()) FilterIndex = result.filterIndex;
}

FileDialogResult QtFileDialogBackend::run(const FileDialogRequest& r) {
    QFileDialog dialog(r.owner, r.title);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(
        r.save ? QFileDialog::AnyFile
               : (r.flags & kFlagFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // The text view asks about overwriting itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const FileFilter& f : r.filters)
        filters.append(toolkitFilter(f));
    dialog.setNameFilters(filters);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[r.filterIndex - 1]);
    if (!r.folder.isEmpty()) dialog.setDirectory(r.folder);
    if (!r.name.isEmpty()) dialog.selectFile(r.name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().constFirst();
    if (r.save && !QFileInfo(QFileInfo(path).absolutePath()).isDir()) return {};
    return {path, int(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

} // namespace zumbrel::dialogs
