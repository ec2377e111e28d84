/*
 * Builds the colour dialog: two rows of eleven checkable buttons, one for the text colour and one
 * for the background, with each row's buttons in one group. Every position and size is given in
 * twips and turned into pixels at the primary screen's resolution. The constructor checks the
 * button whose code equals the current setting. "戻る" copies each row's checked choice back into
 * the settings, and cancelling writes nothing.
 */
#include "dialogs/fom_color_set.h"

#include "platform/system_colors.h"
#include "platform/twips.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace zumbrel::dialogs {
namespace {

// Side of each square choice button, in twips.
constexpr double kButtonTwips = 360;

// Left edge of choice i: the three system choices, a gap of 120, the eight plain colours.
// What a screen reader says for each choice, in the order of the choices.
const char* const kChoiceNames[] = {"ウィンドウの背景色",
                                    "ボタンの文字色",
                                    "画像",
                                    "赤",
                                    "黄",
                                    "緑",
                                    "水色",
                                    "青",
                                    "赤紫",
                                    "白",
                                    "黒"};

// For example, i = 2 starts at 720 and ends at 1080, and i = 3 starts at 1200, which leaves the
// 120-twip gap. i = 10 starts at 1200 + 7 × 360 = 3720 and ends at 4080, inside the 4140-wide row.
double choiceLeft(int i) {
    return i < 3 ? kButtonTwips * i : 1200 + kButtonTwips * (i - 3);
}

// The picture choice shows its fixed pattern. Every other code is resolved to a colour and drawn
// as a swatch with a one-pixel grey outline.
QIcon choiceIcon(qint32 value, QSize size) {
    if (value == settings::PictureColor) return QIcon(QPixmap::fromImage(pictureChoiceImage()));
    QPixmap pm(size);
    pm.fill(platform::resolveColor(value));
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    // The rectangle is shrunk by one pixel on the right and bottom so that the outline's last
    // column and row fall inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

} // namespace

QImage pictureChoiceImage() {
    constexpr int kSize = 19;
    QImage img(kSize, kSize, QImage::Format_RGB32);
    const QRgb grey = qRgb(128, 128, 128), cyan = qRgb(0, 255, 255), white = qRgb(255, 255, 255);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            QRgb c = cyan;
            // The outermost ring of pixels is the grey frame.
            if (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1) {
                c = grey;
            } else {
                // Two bands three pixels wide along the diagonals, checked white and cyan.
                const bool band = std::abs(x - y) <= 1 || std::abs(x + y - (kSize - 1)) <= 1;
                // Only the band squares whose x + y is even turn white, so white and cyan
                // alternate along a band. For example, (9,9) on the centre is white and (9,10) is
                // cyan.
                if (band && (x + y) % 2 == 0) c = white;
            }
            img.setPixel(x, y, c);
        }
    }
    return img;
}

// A fixed-size dialog that gets only the title and close hints.
fomColorSet::fomColorSet(settings::Settings& s, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_settings(s) {
    setWindowTitle(QString::fromUtf8("色の設定"));
    setFixedSize(platform::twipsToPixelsX(5175), platform::twipsToPixelsY(1695));

    Label1 = new QLabel(QString::fromUtf8("文字色："), this);
    Label1->setGeometry(platform::twipsToPixels(0, 240, 855, 255));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each row is built with the current setting so that its matching button starts checked. The
    // two rows sit at tops 120 and 600 twips, beside labels at 240 and 720.
    Picture1 = makeRow(optForeColor, m_settings.ForeColor, 120);
    Picture1->setAccessibleName(QString::fromUtf8("文字色"));
    Label2 = new QLabel(QString::fromUtf8("背景色："), this);
    Label2->setGeometry(platform::twipsToPixels(0, 720, 855, 255));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Picture2 = makeRow(optBackColor, m_settings.BackColor, 600);
    Picture2->setAccessibleName(QString::fromUtf8("背景色"));

    cmdCancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
    cmdCancel->setGeometry(platform::twipsToPixels(120, 1200, 1215, 375));
    cmdExit = new QPushButton(QString::fromUtf8("戻る"), this);
    cmdExit->setGeometry(platform::twipsToPixels(3840, 1200, 1215, 375));
    cmdExit->setDefault(true);
    // Cancelling closes without touching the settings; only "戻る" goes through acceptChoice.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdExit, &QPushButton::clicked, this, [this] { acceptChoice(); });
}

// Fills buttons with the row's eleven buttons in choice order. acceptChoice relies on this order
// to map a checked index back to kColorChoices.
QFrame* fomColorSet::makeRow(std::array<QToolButton*, 11>& buttons, qint32 selected, double top) {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Buttons are offset by the frame's border width because their twip geometry is measured from
    // the frame's inner corner.
    const int border = frame->frameWidth();
    frame->setGeometry(platform::twipsToPixels(960, top, 4140, 420));
    auto* group = new QButtonGroup(frame); // one selection per row
    for (int i = 0; i < int(kColorChoices.size()); ++i) {
        auto* b = new QToolButton(frame);
        const QRect g = platform::twipsToPixels(choiceLeft(i), 0, kButtonTwips, kButtonTwips);
        b->setGeometry(g.translated(border, border));
        b->setCheckable(true);
        b->setAccessibleName(QString::fromUtf8(kChoiceNames[i]));
        // Pressed while selected: a sunken frame around the colour.
        b->setStyleSheet(QStringLiteral("QToolButton { border: 2px outset #c0c0c0; }"
                                        "QToolButton:checked { border: 2px inset #404040;"
                                        " background: #808080; }"));
        // The picture choice keeps its 19-pixel pattern unscaled. A colour swatch is 8 pixels
        // smaller than the button in each direction, which leaves room for the 2-pixel borders of
        // the style sheet.
        b->setIconSize(kColorChoices[i] == settings::PictureColor ? QSize(19, 19)
                                                                  : g.size() - QSize(8, 8));
        b->setIcon(choiceIcon(kColorChoices[i], b->iconSize()));
        b->setChecked(kColorChoices[i] == selected); // exact codes: a system code is never an RGB
        // The button's id in the group is its index in kColorChoices.
        group->addButton(b, i);
        buttons[i] = b;
    }
    return frame;
}

// A row with no checked button, because its setting matched none of the codes, leaves that setting
// unchanged.
void fomColorSet::acceptChoice() {
    for (int i = 0; i < int(kColorChoices.size()); ++i) {
        if (optForeColor[i]->isChecked()) m_settings.ForeColor = kColorChoices[i];
        if (optBackColor[i]->isChecked()) m_settings.BackColor = kColorChoices[i];
    }
    accept();
}

} // namespace zumbrel::dialogs
