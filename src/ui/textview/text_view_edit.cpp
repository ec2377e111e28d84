// The text view's edit commands: clipboard, margin removal, font and colour, file drops.
#include "dialogs/fom_color_set.h"
#include "dialogs/fom_font_set.h"
#include "engine/code_page.h"
#include "messages/messages.h"
#include "platform/messenger.h"
#include "platform/services.h"
#include "platform/system_colors.h"
#include "platform/text_drawing.h"
#include "text/colored_text.h"
#include "text/margin_removal.h"
#include "text/path_functions.h"
#include "text/text_file_rules.h"
#include "textview/fom_text_view.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringTokenizer>
#include <QUrl>

namespace zumbrel::textview {

using text::clipboardTextToView;
using text::removeMargins;

// The text, and in colour also as HTML, so that it pastes in colour into mail and office
// programs.
void fomTextView::putOnClipboard() {
    // The clipboard takes ownership of the QMimeData; HTML is added only when the text has colours
    // to show.
    auto* mime = new QMimeData;
    mime->setText(m_viewText);
    if (!textColors().isEmpty()) mime->setHtml(QString::fromUtf8(htmlOfText(true)));
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The title is the picture's file name for a conversion's text when a picture path is set, else
// the text file's name, else the program name. Each line split at CR LF becomes code-page bytes
// before the HTML is built; fragment chooses clipboard HTML over a whole page.
QByteArray fomTextView::htmlOfText(bool fragment) {
    text::HtmlStyle style;
    const QString picture = text::fileNamePart(m_state.PicturePath);
    style.title = m_converted && !picture.isEmpty() ? picture
                  : m_state.TextPath.isEmpty()      ? QStringLiteral("Zumbrel")
                                                    : text::fileNamePart(m_state.TextPath);
    style.fontName = m_state.settings.FontName;
    // The family the font really resolves to, which can differ from FontName when that font is not
    // installed.
    style.drawnFontName =
        QFontInfo(platform::viewFont(m_state.settings.FontName, m_state.settings.FontSize))
            .family();
    style.fontSize = m_state.settings.FontSize;
    const auto rgb = [](const QColor& c) {
        return engine::Rgb{uchar(c.red()), uchar(c.green()), uchar(c.blue())};
    };
    style.background = rgb(platform::resolveColor(m_state.settings.BackColor));
    style.foreground = rgb(platform::resolveColor(m_state.settings.ForeColor));
    QList<QByteArray> lines;
    for (QStringView line : QStringTokenizer(m_viewText, u"\r\n"))
        lines.append(engine::toCodePage(line));
    const engine::CellColors colors = textColors();
    const engine::CellColors* shown = colors.isEmpty() ? nullptr : &colors;
    return fragment ? text::htmlFragment(lines, shown, style) : text::htmlPage(lines, shown, style);
}

void fomTextView::cutText() {
    // The text goes to the clipboard before it is cleared, so the clipboard gets the text and
    // colours as they were; the empty text then counts as no conversion's.
    putOnClipboard();
    m_viewText.clear();
    textReplaced(false);
    redrawAndFit();
}

void fomTextView::copyText() {
    putOnClipboard();
}

void fomTextView::pasteText() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText()) return;
    // A pasted text is no conversion's, so it is shown without the converted colours.
    m_viewText = clipboardTextToView(mime->text());
    textReplaced(false);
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
    // The scan runs on the text before removeMargins replaces it, and each trim is kept so
    // textColors can cut the colours in the same order; m_colors is dropped so they are worked out
    // again with the new trim.
    if (m_converted) {
        // The colours are cut as the text is.
        text::MarginScan scan;
        for (QStringView line : QStringTokenizer(text::withoutEndMarks(m_viewText), u"\r\n"))
            scan.addLine(line);
        m_trims.push_back({scan.first(), scan.end(), scan.margin()});
        m_colors.reset();
    }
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
    // A URL that is not a local file falls back to TextPath; readTextFile returns true when
    // nothing was read, so a failed read is not redrawn.
    if (mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile())
        fnm = mime->urls().first().toLocalFile();
    if (readTextFile(fnm)) return;
    redrawAndFit();
}

} // namespace zumbrel::textview
