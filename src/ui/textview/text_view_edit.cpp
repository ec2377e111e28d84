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
using text::removeMargins;

void fomTextView::cutText() {
    QGuiApplication::clipboard()->setText(m_viewText);
    m_viewText.clear();
    redrawAndFit();
}

void fomTextView::copyText() {
    QGuiApplication::clipboard()->setText(m_viewText);
}

void fomTextView::pasteText() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText()) return;
    m_viewText = clipboardTextToView(mime->text());
    redrawAndFit();
}

void fomTextView::copyPicture() {
    if (!hasPicture()) {
        m_messenger.showFor(this, {msg::noPictureToCopy, MessageKind::Warning});
        return;
    }
    QGuiApplication::clipboard()->setImage(picture());
}

void fomTextView::trimMargins() {
    m_viewText = removeMargins(m_viewText);
    redrawAndFit();
}

void fomTextView::chooseFont() {
    dialogs::fomFontSet dialog(m_state.settings, this);
    m_services.runDialog(dialog);
    applyFont();
    redrawAndFit();
}

void fomTextView::chooseColors() {
    dialogs::fomColorSet dialog(m_state.settings, this);
    m_services.runDialog(dialog);
    applyColors();
    drawViewText(); // colours cannot change the size
}

void fomTextView::fileDrop(const QMimeData* mime) {
    // Only the first file counts; data without a file list reads the current file again.
    QString fnm = m_state.TextPath;
    if (mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile())
        fnm = mime->urls().first().toLocalFile();
    if (readTextFile(fnm)) return;
    redrawAndFit();
}

} // namespace zumbrel::textview
