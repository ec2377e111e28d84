/*
 * Builds the font dialog: a list of installed font names, a list of fixed point sizes, and a
 * read-only sample that is redrawn whenever either selection changes. The constructor fills both
 * lists from the current settings and then draws the sample. Each list is filled with its signals
 * blocked, so emptying and refilling it does not redraw the sample. Font names come from a cache
 * that lasts for the whole process and is refreshed each time the name list is filled. "戻る" writes
 * back whichever list has a selection, and cancelling leaves the settings alone.
 */
#include "dialogs/fom_font_set.h"

#include "dialogs/font_name_cache.h"
#include "platform/fonts.h"
#include "platform/system_colors.h"
#include "platform/text_drawing.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zumbrel::dialogs {
namespace {

// Enumerating fonts is slow; the names outlive the dialog for the life of the process.
FontNameCache& fontNameCache() {
    // A function-local static, created on first use and shared by every dialog opened after that.
    static FontNameCache cache;
    return cache;
}

// The offered point sizes as text; setFontSize matches them by their integer value.
const char* const kSizes[] = {"2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12",
                              "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};

// Sets a widget's geometry from twips and returns the same pointer, so a widget is created and
// placed in one expression.
template <typename W> W* place(W* w, double left, double top, double width, double height) {
    w->setGeometry(platform::twipsToPixels(left, top, width, height));
    return w;
}

} // namespace

fomFontSet::fomFontSet(settings::Settings& s, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_settings(s) {
    setWindowTitle(QString::fromUtf8("ﾌｫﾝﾄの設定"));
    setFixedSize(platform::twipsToPixelsX(5175), platform::twipsToPixelsY(3735));

    Label8 = place(new QLabel(QString::fromUtf8("ﾌｫﾝﾄ名："), this), 120, 120, 735, 255);
    Label8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboFontName = new QComboBox(this);
    // The combo boxes keep their natural height and sit 3 pixels above the twip top instead of
    // taking a twip height.
    cboFontName->setGeometry(platform::twipsToPixelsX(960), platform::twipsToPixelsY(120) - 3,
                             platform::twipsToPixelsX(2655), cboFontName->sizeHint().height());
    Label9 = place(new QLabel(QString::fromUtf8("ｻｲｽﾞ："), this), 120, 480, 735, 255);
    Label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboFontSize = new QComboBox(this);
    cboFontSize->setGeometry(platform::twipsToPixelsX(960), platform::twipsToPixelsY(480) - 3,
                             platform::twipsToPixelsX(1455), cboFontSize->sizeHint().height());
    Label8->setBuddy(cboFontName);
    Label9->setBuddy(cboFontSize);
    cboFontName->setAccessibleName(QString::fromUtf8("フォント名"));
    cboFontSize->setAccessibleName(QString::fromUtf8("サイズ"));
    txtFontSample = place(new QPlainTextEdit(this), 120, 960, 4935, 2175);
    txtFontSample->setAccessibleName(QString::fromUtf8("見本"));
    txtFontSample->setReadOnly(true);
    txtFontSample->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtFontSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtFontSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sample's background is the button-face colour, set through the palette's Base role.
    QPalette pal = txtFontSample->palette();
    pal.setColor(QPalette::Base, platform::resolveColor(settings::kButtonFace));
    txtFontSample->setPalette(pal);
    cmdCancel = place(new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this), 120, 3240, 1215, 375);
    cmdExit = place(new QPushButton(QString::fromUtf8("戻る"), this), 3840, 3240, 1215, 375);
    cmdExit->setDefault(true);

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdExit, &QPushButton::clicked, this, [this] { acceptChoice(); });
    // Both lists share one handler, so a change in either one redraws the sample.
    const auto view = [this] { updateFontSample(); };
    connect(cboFontName, &QComboBox::currentIndexChanged, this, view);
    connect(cboFontSize, &QComboBox::currentIndexChanged, this, view);

    // The name is selected first. Its signal reaches updateFontSample while the size list is still
    // empty, so the sample is not drawn yet.
    setFontName(m_settings.FontName);
    setFontSize(m_settings.FontSize);
    // This call draws the sample when either setting matched no entry and no handler fired. When
    // both matched, it repeats the drawing made when the size was selected.
    updateFontSample();
}

void fomFontSet::setFontName(const QString& nm) {
    FontNameCache& cache = fontNameCache();
    platform::refreshInstalledFonts(); // a font installed while the program runs is listed now
    cache.refresh(platform::installedFontCount(), platform::installedFontNames);
    // The index of the wanted name in the cached list, or negative when no font matches. It is
    // found before the list is filled.
    const int wanted = matchingFontIndex(cache.names(), nm);
    QSignalBlocker block(cboFontName); // nothing is selected while filling
    cboFontName->clear();
    // Entries are shown sorted, and each carries its index in the cached list as item data.
    // findData therefore maps the cached index to the row where it is shown.
    for (const FontEntry& e : sortedFontEntries(cache.names()))
        cboFontName->addItem(e.name, e.index);
    // The list starts with no selection, so an unmatched name leaves it unselected and
    // acceptChoice keeps the old name.
    cboFontName->setCurrentIndex(-1);
    if (wanted < 0) return;
    const int entry = cboFontName->findData(wanted);
    // Unblocked before selecting, so that the change reaches updateFontSample.
    block.unblock();
    cboFontName->setCurrentIndex(entry);
}

void fomFontSet::setFontSize(int sz) {
    QSignalBlocker block(cboFontSize);
    cboFontSize->clear();
    for (const char* size : kSizes)
        cboFontSize->addItem(QString::fromLatin1(size));
    cboFontSize->setCurrentIndex(-1);
    block.unblock();
    // Compares integers: a size of 9 selects "9", while a size not offered, such as 13, leaves no
    // selection.
    for (int i = 0; i < cboFontSize->count(); ++i) {
        if (cboFontSize->itemText(i).toInt() == sz) {
            cboFontSize->setCurrentIndex(i);
            return;
        }
    }
}

void fomFontSet::updateFontSample() {
    const QString name = cboFontName->currentText();
    const QString size = cboFontSize->currentText();
    // Skips drawing while either list has no selection, as happens during filling.
    if (name.isEmpty() || size.isEmpty()) return;
    txtFontSample->setFont(platform::viewFont(name, size.toInt()));
    // QFontInfo gives the family and size actually obtained. These can differ from the requested
    // name when the font is substituted, and the sample shows them.
    const QFontInfo info(txtFontSample->font());
    txtFontSample->setPlainText(fontSampleLines(info.family(), info.pointSizeF()).join(u'\n') +
                                u'\n');
}

void fomFontSet::acceptChoice() {
    // With nothing selected in a list, that setting stays as it was.
    if (!cboFontName->currentText().isEmpty()) m_settings.FontName = cboFontName->currentText();
    if (!cboFontSize->currentText().isEmpty())
        m_settings.FontSize = qint16(cboFontSize->currentText().toInt());
    accept();
}

} // namespace zumbrel::dialogs
