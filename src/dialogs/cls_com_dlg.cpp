/*
 * Turns the shared dialog object's public fields into a FileDialogRequest, hands it to the backend
 * and writes the outcome back into FileName and FilterIndex. parseFilter and toolkitFilter
 * translate the pipe-separated filter text into pairs and then into the toolkit's filter form. The
 * Qt backend runs FileDialog modally and returns an empty result unless it is accepted.
 */
#include "dialogs/cls_com_dlg.h"

#include "dialogs/file_dialog.h"
#include "dialogs/path_functions.h"

namespace zumbrel::dialogs {

QList<FileFilter> parseFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FileFilter> out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        // A pair whose description and patterns are both empty is dropped: "a|*.a|" splits into
        // three parts, and the trailing empty part is skipped.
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
    // Only the name part is cut to 255 characters; the folder is taken whole from the same
    // FileName.
    r.name = FileNameGet(FileName).left(255);
    r.folder = DirNameGet(FileName);
    r.flags = Flags;
    return r;
}

void clsComDlg::setAction(int action) {
    const FileDialogResult result = m_backend->run(request(action));
    FileName = result.path;
    // A cancelled dialog empties FileName but leaves FilterIndex as it was.
    if (!result.path.isEmpty()) FilterIndex = result.filterIndex;
}

FileDialogResult QtFileDialogBackend::run(const FileDialogRequest& r) {
    FileDialog dialog(r);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.result();
}

} // namespace zumbrel::dialogs
