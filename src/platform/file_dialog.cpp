/*
 * Turns the callers' "desc|pat" filter strings into Qt dialog filters, runs Qt's own file dialog
 * for an open or save request and returns the chosen path with its 1-based filter index.
 * FileDialog keeps two parallel lists, the toolkit filters and their simplified descriptions, so
 * result() can map either form that selectedNameFilter() returns back to an index. accept() keeps
 * a save dialog open while the chosen folder is missing and reports this through the Messenger.
 * Icons and type names come from NameOnlyIconProvider, which looks only at names and entry kinds.
 */
#include "platform/file_dialog.h"

#include "messages/messages.h"
#include "platform/messenger.h"

#include <QCoreApplication>
#include <QMimeDatabase>

namespace zumbrel::platform {

QList<FileFilter> parseFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QList<FileFilter> out;
    // Steps by pairs: "Text|*.txt|All" gives ("Text", "*.txt") and ("All", ""). A pair with both
    // halves empty, such as the one after a trailing "|", is dropped.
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
    // {"Bitmaps", "*.bmp;*.dib"} gives "Bitmaps (*.bmp *.dib)"; empty pieces from doubled
    // semicolons are skipped.
    return f.description + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
}

FileDialogResult QtFileDialogBackend::run(const FileDialogRequest& r) {
    FileDialog dialog(r, m_messenger);
    // A cancelled dialog gives the default result, whose path is empty.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.result();
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    return icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return QCoreApplication::translate("QAbstractFileIconProvider", "Folder");
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    // An extension the MIME database does not know, or an entry that is not a regular file, gets
    // the generic name from Qt's own translation context.
    if (!info.isFile() || mime.isDefault())
        return QCoreApplication::translate("QAbstractFileIconProvider", "File");
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

FileDialog::FileDialog(const FileDialogRequest& r, Messenger& messenger)
    : QFileDialog(r.owner, r.title), m_messenger(messenger) {
    // Qt's own dialog everywhere: the same behaviour, icons and texts under every desktop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setIconProvider(&m_icons);
    // The filter names carry their patterns already: "全てのﾌｧｲﾙ(*.*)".
    setOption(QFileDialog::HideNameFilterDetails, true);
    // The text view asks about overwriting itself.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open dialogs demand an existing file only with kFlagFileMustExist; save dialogs accept any
    // name, and the folder rule is checked in accept() instead.
    setFileMode(
        r.save ? QFileDialog::AnyFile
               : (r.flags & kFlagFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    m_pathMustExist = r.save && (r.flags & kFlagPathMustExist);
    for (const FileFilter& f : r.filters) {
        m_filters.append(toolkitFilter(f));
        // Kept at the same index as m_filters so result() can search either list.
        m_names.append(f.description.simplified());
    }
    setNameFilters(m_filters);
    // An index outside 1..count leaves Qt's default choice, the first filter.
    if (r.filterIndex >= 1 && r.filterIndex <= m_filters.size())
        selectNameFilter(m_filters[r.filterIndex - 1]);
    if (!r.folder.isEmpty()) setDirectory(r.folder);
    if (!r.name.isEmpty()) selectFile(r.name);
}

Status FileDialog::folderExists(const QString& path) {
    const QFileInfo info(path);
    // Passes an empty path, an existing folder, or a path whose parent folder exists; otherwise a
    // Warning names the parent folder.
    if (path.isEmpty() || info.isDir() || QFileInfo(info.absolutePath()).isDir())
        return zumbrel::done();
    return Message{msg::folderMissing(QDir::toNativeSeparators(info.absolutePath())),
                   MessageKind::Warning};
}

void FileDialog::accept() {
    // As the system's save dialogs do: the dialog stays open and says why.
    const QStringList files = selectedFiles();
    // Only the first selected file is checked.
    if (m_pathMustExist && !files.isEmpty()) {
        if (const Status folder = folderExists(files.constFirst()); !folder) {
            m_messenger.showFor(this, folder.message());
            return;
        }
    }
    QFileDialog::accept();
}

FileDialogResult FileDialog::result() const {
    if (selectedFiles().isEmpty()) return {};
    // The selected filter comes back whole or as its shown name, depending on the Qt version.
    const QString filter = selectedNameFilter();
    qsizetype index = m_filters.indexOf(filter);
    // A filter found in neither list gives -1, so the returned index is 0.
    if (index < 0) index = m_names.indexOf(filter.simplified());
    return {selectedFiles().constFirst(), int(index) + 1};
}

} // namespace zumbrel::platform
