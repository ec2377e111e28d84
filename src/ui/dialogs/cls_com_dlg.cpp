/*
 * Turns the object's public fields into a file dialog request, runs it through the backend, and
 * writes the chosen path back into FileName.
 */
#include "dialogs/cls_com_dlg.h"

#include "text/path_functions.h"

namespace zumbrel::dialogs {

using platform::FileDialogRequest;
using platform::FileDialogResult;
using platform::parseFilter;
using text::fileNamePart;
using text::folderPart;

FileDialogRequest clsComDlg::request(int action) const {
    FileDialogRequest r;
    // Any action other than 2 makes an open request.
    r.save = action == 2;
    r.owner = OwnerhWnd;
    r.title = DialogTitle;
    r.filters = parseFilter(Filter);
    r.filterIndex = FilterIndex;
    r.name = fileNamePart(FileName).left(255);
    r.folder = folderPart(FileName);
    r.flags = Flags;
    return r;
}

void clsComDlg::setAction(int action) {
    const FileDialogResult result = m_backend->run(request(action));
    FileName = result.path;
    // A cancelled dialog gives an empty path: FileName is cleared, but FilterIndex keeps its
    // value.
    if (!result.path.isEmpty()) FilterIndex = result.filterIndex;
}

} // namespace zumbrel::dialogs
