// The text view's edit commands: clipboard, margin removal, font and colour, file drops.
#include "dialogs/fom_color_set.h"
#include "dialogs/fom_font_set.h"
#include "messages/messages.h"
#include "platform/messenger.h"
#include "platform/services.h"
#include "text/margin_removal.h"
#include "text/text_file_rules.h"
#include "textview/fom_text_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace zumbrel::textview {

using text::clipboardTextToView;
using text::MarginRemove;

void fomTextView::mnuEditCut_Click() {
    QGuiApplication::clipboard()->setText(m_viewText);
    m_viewText.clear();
    redrawAndFit();
}

void fomTextView::mnuEditCopy_Click() {
    QGuiApplication::clipboard()->setText(m_viewText);
}

void fomTextView::mnuEditPaste_Click() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText()) return;
    m_viewText = clipboardTextToView(mime->text());
    redrawAndFit();
}

void fomTextView::mnuEditPicCopy_Click() {
    if (!hasPicture()) {
        m_messenger.showFor(this, {msg::noPictureToCopy, MessageKind::Warning});
        return;
    }
    QGuiApplication::clipboard()->setImage(picture());
}

void fomTextView::mnuEditResize_Click() {
    m_viewText = MarginRemove(m_viewText);
    redrawAndFit();
}

void fomTextView::mnuEditFont_Click() {
    dialogs::fomFontSet dialog(m_state.settings, this);
    m_services.runDialog(dialog);
    FontSet();
    redrawAndFit();
}

void fomTextView::mnuEditColor_Click() {
    dialogs::fomColorSet dialog(m_state.settings, this);
    m_services.runDialog(dialog);
    ColorSet();
    TextDraw(); // colours cannot change the size
}

void fomTextView::fileDrop(const QMimeData* mime) {
    // Only the first file counts; data without a file list reads the current file again.
    QString fnm = m_state.TextPath;
    if (mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile())
        fnm = mime->urls().first().toLocalFile();
    if (TextFileRead(fnm)) return;
    redrawAndFit();
}

} // namespace zumbrel::textview
