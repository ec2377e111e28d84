// The text view's file commands: open, read, save, save as.
#include "dialogs/cls_com_dlg.h"
#include "engine/code_page.h"
#include "io/atomic_file.h"
#include "messages/messages.h"
#include "platform/drawing_files.h"
#include "platform/messenger.h"
#include "platform/surface.h"
#include "text/text_file_rules.h"
#include "textview/fom_text_view.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace zumbrel::textview {

using platform::fitsBmp;
using text::fileCaption;
using text::hasExtension;
using text::looksBinary;
using text::openFilter;
using text::openTitle;
using text::saveFilter;
using text::saveFilterIndexFor;
using text::saveSuggestedName;
using text::saveTitle;
using text::withSaveExtension;

using platform::MsgAnswer;
using platform::MsgButtons;

void fomTextView::loadTextFile(const QString& fnm) {
    if (readTextFile(fnm)) return;
    redrawAndFit();
}

bool fomTextView::readTextFile(const QString& fnm) {
    const QFileInfo info(fnm);
    if (fnm.isEmpty() || !info.exists() || info.isDir()) {
        m_messenger.showFor(this, {msg::fileMissing(fnm), MessageKind::Warning});
        return true;
    }
    QByteArray bytes;
    // A FIFO or a device shows a size of 0 but is refused below as a failed read.
    if (info.size() > 0 || !info.isFile()) {
        // Only a regular file is read: opening one that was swapped for a FIFO or a device since
        // the test above neither waits nor reads without end.
        QFile f;
        const int fd = platform::openRegularFile(fnm);
        // The length is a 32-bit count.
        const bool ok = fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                        f.size() <= INT_MAX && [&] {
                            bytes = f.readAll();
                            return f.error() == QFileDevice::NoError;
                        }();
        if (fd >= 0 && !f.isOpen()) ::close(fd);
        if (!ok) {
            m_messenger.showFor(this, {msg::readFailed(fnm), MessageKind::Error});
            return true;
        }
        if (looksBinary(bytes) &&
            m_messenger.showFor(this, {msg::binaryQuestion(fnm), MessageKind::Warning},
                                MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
            return true;
    }
    // The save target moves only with text actually read: a refused picture must never become
    // the file that 上書き保存 replaces.
    m_state.TextPath = fnm;
    m_viewText = engine::fromCodePage(bytes);
    textReplaced(false);
    setWindowTitle(fileCaption(fnm));
    return false;
}

void fomTextView::openTextFile() {
    m_dialog.Filter = openFilter();
    m_dialog.Flags = platform::kOpenFlags;
    m_dialog.DialogTitle = openTitle();
    m_dialog.OwnerhWnd = this;
    m_dialog.FileName = m_state.TextPath;
    m_dialog.FilterIndex = 1;
    m_dialog.setAction(1);
    if (m_dialog.FileName.isEmpty()) return;
    loadTextFile(m_dialog.FileName);
}

void fomTextView::saveText() {
    if (m_state.TextPath.isEmpty())
        saveTextAs();
    else
        saveTextFile(m_state.TextPath);
}

void fomTextView::saveTextAs() {
    m_dialog.Filter = saveFilter();
    m_dialog.Flags = platform::kSaveFlags;
    m_dialog.DialogTitle = saveTitle();
    m_dialog.OwnerhWnd = this;
    m_dialog.FileName = saveSuggestedName(m_state.TextPath, m_state.PicturePath);
    m_dialog.FilterIndex = m_state.TextPath.isEmpty() ? 1 : saveFilterIndexFor(m_state.TextPath);
    m_dialog.setAction(2);
    if (m_dialog.FileName.isEmpty()) return;
    m_state.TextPath = withSaveExtension(m_dialog.FileName, m_dialog.FilterIndex);
    saveTextFile(m_state.TextPath);
}

void fomTextView::saveTextFile(const QString& fnm) {
    const QFileInfo info(fnm);
    const bool exists = info.exists() && !info.isDir();
    if (exists && m_messenger.showFor(this, {msg::overwriteQuestion(fnm), MessageKind::Warning},
                                      MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return;
    const bool bmp = hasExtension(fnm, u".bmp");
    if (bmp && !hasPicture()) {
        m_messenger.showFor(this, {msg::noPictureToSave, MessageKind::Warning});
        setWindowTitle(fileCaption(fnm));
        return;
    }
    if (bmp && !fitsBmp(picture().size())) {
        // Beyond what the format can hold: the same advice as for a picture too large to make.
        m_messenger.showFor(this, {msg::previewOutOfMemory, MessageKind::Warning});
        return;
    }
    // A read-only file is refused, never replaced; the write goes through a temporary file, so
    // a failure leaves the old file whole.
    const bool readOnly = exists && !(info.permissions() & QFileDevice::WriteOwner);
    const bool ok =
        !readOnly &&
        (bmp                     ? platform::saveBmp(picture(), fnm)
         : text::isHtmlName(fnm) ? io::writeFileAtomically(fnm, htmlOfText(false))
                                 : io::writeFileAtomically(fnm, engine::toCodePage(m_viewText)));
    if (!ok) {
        m_messenger.showFor(this, {msg::saveFailed(fnm), MessageKind::Error});
        return;
    }
    setWindowTitle(fileCaption(fnm));
}

} // namespace zumbrel::textview
