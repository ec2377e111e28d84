/*
 * Finds the manual and shows it. readManual tries each candidate place in order and returns the
 * first readable file as UTF-8 text, or else a message. HelpWindow shows that text in a modeless,
 * unwrapped browser and sizes itself from the browser's font.
 */
#include "dialogs/help_window.h"

#include "io/small_file.h"
#include "messages/messages.h"
#include "settings/settings.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace zumbrel::dialogs {

namespace {
// This limit is passed to readSmallFile for every place tried.
constexpr qint64 kMaxManualSize = 4 * 1024 * 1024; // a manual, not anything that is named so
} // namespace

Outcome<Manual> readManual(const QStringList& places) {
    QStringList looked;
    for (const QString& place : places) {
        // Empty places are skipped and are not listed among the places looked at.
        if (place.isEmpty()) continue;
        // The path is made absolute so that both the message and the window title show the full
        // location.
        const QString path = QFileInfo(place).absoluteFilePath();
        looked.append(path);
        const io::SmallFile file = io::readSmallFile(path, kMaxManualSize);
        if (file.status == io::SmallFile::Read) return Manual{path, QString::fromUtf8(file.bytes)};
        // A file that is present but unusable ends the search with a warning instead of trying
        // later places. Any other status moves on to the next place.
        if (file.status == io::SmallFile::Unusable)
            return Message{msg::manualUnreadable(path), MessageKind::Warning};
    }
    // Reached only when no place gave a Read or Unusable status; the message lists each non-empty
    // place tried, in order.
    return Message{msg::manualNotFound(looked)};
}

HelpWindow::HelpWindow(const Manual& manual, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fomHelp"));
    setWindowTitle(QStringLiteral("Zumbrel のﾍﾙﾌﾟ - ") + manual.path);
    // Modeless, so the main window stays usable while the manual is open.
    setModal(false);
    txtManual = new QTextBrowser(this);
    txtManual->setObjectName(QStringLiteral("txtManual"));
    // The manual's tables and text art line up in the program's own cells.
    QFont font(QString::fromUtf16(settings::kDefaultFontName));
    font.setPointSize(11);
    txtManual->setFont(font);
    // With no wrapping, long lines scroll sideways instead of breaking the manual's tables.
    txtManual->setLineWrapMode(QTextEdit::NoWrap);
    txtManual->setPlainText(manual.text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(txtManual, 1);
    column->addWidget(buttons);
    // Esc closes a dialog; Ctrl+W as in other viewers.
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this,
            &QDialog::reject);
    txtManual->setFocus();
    const QFontMetrics fm(font);
    // The window starts about 96 'M' widths wide and 40 lines tall in the manual's font.
    resize(fm.horizontalAdvance(QLatin1Char('M')) * 96, fm.lineSpacing() * 40);
}

} // namespace zumbrel::dialogs
