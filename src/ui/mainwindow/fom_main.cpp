/*
 * Builds the converter's main window and runs its commands. The constructor creates the controls,
 * menus and status line, reads the settings file, restores the placement and copies the settings
 * into the controls, then prepares the tone slider and live conversion. The layout is kept in
 * twips in m_layout and converted to pixels each time the central widget is resized. A file named
 * on the command line opens at the first activation, or through a zero-delay timer after the first
 * show. Closing uses the load-cancel flag and ConvertFlg to decide whether to stop, ask or go on.
 * The first accepted close writes the placement and the controls back to the settings file.
 */
#include "mainwindow/fom_main.h"

#include "dialogs/cls_com_dlg.h"
#include "dialogs/fom_version.h"
#include "dialogs/help_window.h"
#include "engine/palette.h"
#include "mainwindow/live_convert.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "mainwindow/tone_slider.h"
#include "messages/messages.h"
#include "platform/messenger.h"
#include "platform/services.h"
#include "platform/text_drawing.h"
#include "platform/twips.h"
#include "settings/settings.h"
#include "text/command_line.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace zumbrel::mainwindow {

using command::SliderModel;
using text::commandLinePath;
using text::isTextFileName;

namespace {

// Three digits, matching the 1 to 999 range that the width tooltip gives.
constexpr int kWidthLimit = 3;
constexpr int kPaletteLimit = int(settings::kMaxPaletteLength);

// Places a child at a design rectangle given in twips.
template <typename W> W* placed(W* w, const char* name, int l, int t, int wd, int ht) {
    // These object names are what findChild looks up later, as for lblRGB in explainControls.
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(platform::twipsToPixels(QRect(l, t, wd, ht)));
    return w;
}

// A text box's limit holds what the user types, not what the program puts in: a longer stored
// value (an edited settings file) is shown whole, so it is neither cut here nor written back cut.
void setWhole(QLineEdit* edit, int limit, const QString& text) {
    // With limit 3 and a stored "1200", the maximum length becomes 4 and all four digits show;
    // "75" keeps the limit at 3.
    edit->setMaxLength(std::max(limit, int(text.size())));
    edit->setText(text);
}

QFont paletteFont() {
    QFont f(QString::fromUtf16(settings::kDefaultFontName));
    f.setPointSize(9);
    return f;
}

// The number boxes are 25 pixels wide at the design size: the narrow monospace digits and no
// inner padding let three digits show whole.
void compactNumberBox(QLineEdit* box) {
    box->setFont(paletteFont());
    box->setTextMargins(-1, 0, -1, 0);
}

// A tooltip as a paragraph: the toolkit wraps it, where a plain line would run off a small
// screen.
QString tipText(const QString& text) {
    // Escaping makes characters such as < and & show as written instead of being read as markup.
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

fomMain::fomMain(settings::AppState& state, platform::Services& services,
                 dialogs::clsComDlg& comDlg, TextViewPort& textView, MainOptions options,
                 QWidget* parent)
    : QMainWindow(parent), m_state(state), m_services(services), m_msg(services.messenger),
      m_comDlg(comDlg), m_textView(&textView), m_options(std::move(options)),
      m_glyphs(platform::viewGlyphPort()) {
    setObjectName(QStringLiteral("fomMain"));
    setWindowTitle(QStringLiteral("Zumbrel"));
    createControls();
    createMenus();
    createStatusLine();

    // The picture path starts empty on each run; openNamedFile sets it.
    m_state.PicturePath.clear();
    // Only the Unusable status is kept. It triggers a warning at the first activation and stops
    // the settings file from being written at close.
    m_iniUnusable = settings::readSettingsFile(m_state.IniPath, m_state.settings) ==
                    settings::IniStatus::Unusable;
    // Comes after createMenus, because the default size adds the menu bar's height.
    restorePlacement();
    settingsToControls();
    for (QScrollBar* bar : {vscBord, hscBord}) {
        bar->setSingleStep(8);
        bar->setPageStep(32);
    }
    // The range is reset first; showRange runs only when restoreSlider reports that it restored
    // values from the settings.
    picSlider->resetRange();
    if (command::restoreSlider(picSlider->model(), m_state.settings)) picSlider->showRange();
    // Created last, once the controls and settings are in place, because it is handed the whole
    // window.
    m_live = std::make_unique<LiveConvert>(*this);
    mnuEditLive = m_live->action();
}

fomMain::~fomMain() = default;

void fomMain::createControls() {
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("inner"));
    setCentralWidget(inner);
    // The filter's resize branch recomputes m_layout and repositions the four main areas.
    inner->installEventFilter(this); // resize: the layout follows

    hscBord = new QScrollBar(Qt::Horizontal, inner);
    hscBord->setObjectName(QStringLiteral("hscBord"));
    vscBord = new QScrollBar(Qt::Vertical, inner);
    vscBord->setObjectName(QStringLiteral("vscBord"));
    // The frame is given both scroll bars, which it adjusts in fitScrollBars.
    picBord = new PictureFrame(hscBord, vscBord, inner);
    connect(picBord, &PictureFrame::dropped, this, &fomMain::dropOnPicture);

    picCmdTray = new QWidget(inner);
    picCmdTray->setObjectName(QStringLiteral("picCmdTray"));
    QWidget* t = picCmdTray;
    chkReverce = placed(new QCheckBox(QStringLiteral("反転"), t), "chkReverce", 120, 120, 855, 255);
    chkZenkaku = placed(new QCheckBox(QStringLiteral("全角"), t), "chkZenkaku", 840, 120, 855, 255);
    // The "75" is only a starting text; settingsToControls replaces it with the stored width.
    txtWidth = placed(new QLineEdit(QStringLiteral("75"), t), "txtWidth", 1560, 120, 375, 270);
    txtWidth->setAlignment(Qt::AlignRight);
    compactNumberBox(txtWidth);
    // setWhole can later raise this limit when a stored value is longer.
    txtWidth->setMaxLength(kWidthLimit);
    placed(new QLabel(QStringLiteral("桁"), t), "lblWidth", 1995, 150, 375, 255);
    const char* sliderBoxes[2] = {"txtSlider0", "txtSlider1"};
    const int sliderBoxLeft[2] = {2280, 4800};
    // Two read-only boxes flank the slider: index 0 on the left starts at 0, and index 1 on the
    // right starts at 100.
    for (int i = 0; i < 2; ++i) {
        auto* box = placed(new QLineEdit(QString::number(i == 0 ? 0 : 100), t), sliderBoxes[i],
                           sliderBoxLeft[i], 120, 375, 270);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        compactNumberBox(box);
        QPalette pal = box->palette();
        // The Button colour as background makes these display-only boxes look different from the
        // editable ones.
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        box->setPalette(pal);
        txtSlider[i] = box;
    }
    picSlider = placed(new ToneSlider(t), "picSlider", 2670, 135, 2115, 240);
    // The slider reports both ends as text, and each end goes to its own box.
    connect(picSlider, &ToneSlider::viewed, this, [this](const QString& lo, const QString& hi) {
        txtSlider[SliderModel::LowBtn]->setText(lo);
        txtSlider[SliderModel::HighBtn]->setText(hi);
    });
    connect(picSlider, &ToneSlider::doubleClicked, this, &fomMain::toneAutoCommand);
    placed(new QLabel(QStringLiteral("RGB"), t), "lblRGB", 5220, 150, 495, 255);
    chkRed = placed(new QCheckBox(t), "chkRed", 5625, 120, 255, 255);
    chkGreen = placed(new QCheckBox(t), "chkGreen", 5835, 120, 255, 255);
    chkBlue = placed(new QCheckBox(t), "chkBlue", 6045, 120, 255, 255);

    lblTxtTbl = placed(new QLabel(QStringLiteral("半角"), t), "lblTxtTbl", 0, 510, 495, 255);
    txtTxtTbl = placed(new QLineEdit(t), "txtTxtTbl", 600, 480, 2535, 270);
    lblTxtZenTbl =
        placed(new QLabel(QStringLiteral("全角"), t), "lblTxtZenTbl", 3120, 510, 495, 255);
    txtTxtZenTbl = placed(new QLineEdit(t), "txtTxtZenTbl", 3720, 480, 2535, 270);
    for (QLabel* l : {lblTxtTbl, lblTxtZenTbl}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Double-clicks reach eventFilter, which calls sortPalette for the palette beside this
        // label.
        l->installEventFilter(this); // double-click sorts the palette
    }
    for (QLineEdit* e : {txtTxtTbl, txtTxtZenTbl}) {
        e->setMaxLength(kPaletteLimit);
        e->setFont(paletteFont());
    }

    cmdSetInit =
        placed(new QPushButton(QStringLiteral("初期値"), t), "cmdSetInit", 120, 840, 975, 375);
    cmdRead = placed(new QPushButton(QStringLiteral("読む"), t), "cmdRead", 2460, 840, 1155, 375);
    cmdWrite = placed(new QPushButton(QStringLiteral("変換"), t), "cmdWrite", 3660, 840, 1155, 375);
    cmdExit = placed(new QPushButton(QStringLiteral("終了"), t), "cmdExit", 4860, 840, 1155, 375);
    // Wide enough for トレース whole; each mode says what it is for.
    cboMode = placed(new QComboBox(t), "cboMode", 1140, 855, 1275, 345);
    // Each pair is a mode name and its tooltip; items are added in this order, so the item index
    // selects the tip.
    const std::pair<const char*, const char*> modes[] = {
        {"明暗", "明るさで文字を選びます。写真や階調のある絵に向きます。"},
        {"トレース", "線を、線の向きと位置に合った線の文字 ( | / _ - ＿ ／ ) で描きます。"
                     "線画やイラストに向きます。暗い面は文字列の文字で塗ります。"},
        {"混合", "明るさと形の両方で文字を選び、写真の輪郭を残します。写真に向きます。"},
    };
    for (const auto& [name, tip] : modes) {
        cboMode->addItem(QString::fromUtf8(name));
        cboMode->setItemData(cboMode->count() - 1, tipText(QString::fromUtf8(tip)),
                             Qt::ToolTipRole);
    }
    // The first item's tip is shown until the selection changes, and the connection below then
    // keeps the tooltip matched to the current item.
    cboMode->setToolTip(cboMode->itemData(0, Qt::ToolTipRole).toString());
    connect(cboMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        cboMode->setToolTip(cboMode->itemData(i, Qt::ToolTipRole).toString());
    });
    connect(cmdSetInit, &QPushButton::clicked, this, &fomMain::defaultsCommand);
    connect(cmdRead, &QPushButton::clicked, this, &fomMain::choosePicture);
    connect(cmdWrite, &QPushButton::clicked, this, &fomMain::convertCommand);
    // close passes through closeEvent, so a running conversion is handled before the window goes.
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    nameControls();
    applyLayout();
}

// Names for screen readers where a control shows no caption of its own.
void fomMain::nameControls() {
    // Each pair gives a control the name a screen reader announces.
    const std::pair<QWidget*, const char*> names[] = {
        {chkRed, "赤"},
        {chkGreen, "緑"},
        {chkBlue, "青"},
        {txtWidth, "桁数"},
        {txtSlider[0], "階調の下限"},
        {txtSlider[1], "階調の上限"},
        {picSlider, "階調の範囲"},
        {picSlider->button(SliderModel::LowBtn), "下限のつまみ"},
        {picSlider->button(SliderModel::HighBtn), "上限のつまみ"},
        {picBord, "画像の表示枠"},
        {picBord->pictureBox(), "画像"},
        {hscBord, "横スクロール"},
        {vscBord, "縦スクロール"},
        {txtTxtTbl, "半角の文字列"},
        {txtTxtZenTbl, "全角の文字列"},
        {cboMode, "変換方式"},
    };
    for (const auto& [w, name] : names)
        w->setAccessibleName(QString::fromUtf8(name));
    // A buddy ties each label to its text box.
    lblTxtTbl->setBuddy(txtTxtTbl);
    lblTxtZenTbl->setBuddy(txtTxtZenTbl);
    explainControls();
}

// What each conversion control does, in its tooltip: the captions are a word or none.
void fomMain::explainControls() {
    const char* slider = "濃淡の範囲です。左のつまみより暗い所は最も濃い文字に、右のつまみより"
                         "明るい所は最も淡い文字になります。溝をダブルクリックすると画像に"
                         "合わせます。つまみは Tab で選び、矢印キーで 1、Shift+矢印キーで 10 "
                         "動きます。";
    // %1 is filled with each colour's name for the three colour check boxes.
    const char* channel = "明るさの平均に%1を入れます。少なくとも一色を選びます。";
    const std::pair<QWidget*, QString> tips[] = {
        {chkReverce, QString::fromUtf8("濃淡を反転します。明るい所ほど濃い文字になるので、"
                                       "暗い地に明るい色で表示する時に使います。")},
        {chkZenkaku, QString::fromUtf8("全角の文字列で描きます。1 文字が半角 2 桁分の幅に"
                                       "なります。")},
        {txtWidth, QString::fromUtf8("1 行の桁数 (半角で数えます)。1～999。")},
        {chkRed, QString::fromUtf8(channel).arg(QString::fromUtf8("赤"))},
        {chkGreen, QString::fromUtf8(channel).arg(QString::fromUtf8("緑"))},
        {chkBlue, QString::fromUtf8(channel).arg(QString::fromUtf8("青"))},
        {picSlider, QString::fromUtf8(slider)},
        {picSlider->button(SliderModel::LowBtn), QString::fromUtf8(slider)},
        {picSlider->button(SliderModel::HighBtn), QString::fromUtf8(slider)},
        {txtSlider[0], QString::fromUtf8("濃淡の範囲の暗い側の端 (0～100)。")},
        {txtSlider[1], QString::fromUtf8("濃淡の範囲の明るい側の端 (0～100)。")},
        {txtTxtTbl, QString::fromUtf8("半角の文字列。左から濃い順に並べます。左の「半角」を"
                                      "ダブルクリックすると、濃さの順に並べ替えます。")},
        {txtTxtZenTbl, QString::fromUtf8("全角の文字列。左から濃い順に並べます。半角の文字は "
                                         "2 文字で 1 組です。左の「全角」をダブルクリックすると"
                                         "、濃さの順に並べ替えます。")},
    };
    for (const auto& [w, tip] : tips)
        w->setToolTip(tipText(tip));
    // The labels copy their boxes' tips, since the tips describe double-clicking those labels.
    lblTxtTbl->setToolTip(txtTxtTbl->toolTip());
    lblTxtZenTbl->setToolTip(txtTxtZenTbl->toolTip());
    // lblRGB is not kept as a member, so it is found by its object name; with no such child, the
    // label simply gets no tooltip.
    if (auto* rgb = picCmdTray->findChild<QLabel*>(QStringLiteral("lblRGB")))
        rgb->setToolTip(tipText(QString::fromUtf8("明るさの平均に使う色: 赤、緑、青。")));
}

void fomMain::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    // The file menu's open and the 読む button both run choosePicture.
    mnuFileOpen = file->addAction(QStringLiteral("開く(&O)"), this, &fomMain::choosePicture);
    mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileExit = file->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
    mnuEdit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    mnuEditCut = mnuEdit->addAction(QStringLiteral("切り取り(&T)"), this, &fomMain::editCut);
    mnuEditCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditCopy = mnuEdit->addAction(QStringLiteral("コピー(&C)"), this, &fomMain::editCopy);
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = mnuEdit->addAction(QStringLiteral("貼り付け(&P)"), this, &fomMain::editPaste);
    mnuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The view menu is built between the edit and help menus, so it appears in that place on the
    // menu bar.
    createViewMenu();
    QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    mnuHelpTopic = help->addAction(QStringLiteral("Zumbrel のﾍﾙﾌﾟ(&H)"), this, &fomMain::helpTopic);
    mnuHelpVersion =
        help->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), this, &fomMain::showVersion);
}

void fomMain::applyLayout() {
    // Every area of m_layout is held in twips and converted here; this runs on construction and on
    // each resize.
    picBord->setGeometry(platform::twipsToPixels(m_layout.bord));
    hscBord->setGeometry(platform::twipsToPixels(m_layout.hsc));
    vscBord->setGeometry(platform::twipsToPixels(m_layout.vsc));
    picCmdTray->setGeometry(platform::twipsToPixels(m_layout.tray));
}

bool fomMain::eventFilter(QObject* watched, QEvent* event) {
    // The new inner size is converted to whole twips and mainResize recomputes m_layout. The
    // scroll bars are fitted only after the frame has its new geometry.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        const QSize inner = centralWidget()->size();
        mainResize(m_layout, platform::pixelsToWholeTwipsX(inner.width()),
                   platform::pixelsToWholeTwipsY(inner.height()));
        applyLayout();
        picBord->fitScrollBars();
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == lblTxtTbl || watched == lblTxtZenTbl)) {
        sortPalette(watched == lblTxtZenTbl);
        // Returning true consumes the double-click, so the label does nothing else with it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void fomMain::restorePlacement() {
    const settings::Placement& p = m_state.settings.MainWindow;
    const int menuHeight = menuBar()->sizeHint().height();
    // A width of 0 or less means no placement was stored, so the window takes the design inner
    // size plus the menu bar and status bar heights and is centred.
    if (p.Width <= 0) {
        resize(platform::twipsToPixelsX(kDesignInnerWidth),
               platform::twipsToPixelsY(kDesignInnerHeight) + menuHeight +
                   statusBar()->sizeHint().height());
        m_placement.centre(this); // the frame is counted once the window manager has put it on
        return;
    }
    // The outer rectangle is stored; the frame comes off once the window manager has put it on.
    m_placement.placeStored(this, p);
}

void fomMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Everything below runs on the first show only.
    if (m_firstShown) return;
    m_firstShown = true;
    const settings::Placement& p = m_state.settings.MainWindow;
    if (p.Width > 0) {
        // The state goes on last, so that the normal rectangle underneath is the stored one.
        platform::OuterPlacement::applyState(this, p.State);
    }
    // Where the window manager gives no activation, the command line still opens.
    QTimer::singleShot(0, this, &fomMain::firstActivation);
}

bool fomMain::event(QEvent* event) {
    // m_placement sees every event first and is given the base handler to pass events on to.
    return m_placement.event(this, event, [this](QEvent* e) { return QMainWindow::event(e); });
}

void fomMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Both this and the timer from showEvent call firstActivation, whose flag makes the second
    // call do nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) firstActivation();
}

void fomMain::firstActivation() {
    if (m_firstActivated) return;
    m_firstActivated = true;
    // The settings warning comes before any command-line file is opened.
    if (m_iniUnusable) m_msg.show({msg::iniUnusable(m_state.IniPath), MessageKind::Warning});
    if (m_options.commandLine.isEmpty()) return;
    // Repainting first draws the window before a file open that may take a while.
    repaint();
    openNamedFile(commandLinePath(m_options.commandLine));
}

void fomMain::openNamedFile(const QString& path) {
    const QFileInfo info(path);
    // A text-file name that is an existing file goes to the text view; with no text view, nothing
    // happens and the picture path is not touched.
    if (isTextFileName(path) && info.isFile()) {
        if (m_textView) m_textView->loadTextFile(path);
        return;
    }
    // A name that is no file is kept silently: the open dialog proposes it.
    m_state.PicturePath = path;
    // Only an existing regular file is opened as a picture; any other name is only stored in
    // PicturePath.
    if (info.exists() && info.isFile()) openPicture(path);
}

void fomMain::settingsToControls() {
    const settings::Settings& s = m_state.settings;
    // setWhole keeps a stored value longer than the limit whole instead of cutting it.
    setWhole(txtTxtTbl, kPaletteLimit, s.TextTable);
    setWhole(txtTxtZenTbl, kPaletteLimit, s.ZenTable);
    setWhole(txtWidth, kWidthLimit, QString::number(s.TextWidth));
    chkReverce->setChecked(s.RvFlg);
    chkZenkaku->setChecked(s.ZenFlg);
    chkRed->setChecked(s.Red);
    chkGreen->setChecked(s.Green);
    chkBlue->setChecked(s.Blue);
}

void fomMain::setControlsEnabled(bool enabled) {
    // Disabling the tray and the frame also disables every control inside them.
    picCmdTray->setEnabled(enabled);
    picBord->setEnabled(enabled);
    mnuFileOpen->setEnabled(enabled);
    mnuEdit->menuAction()->setEnabled(enabled);
    // Shortcuts of a disabled menu's items must not fire either.
    for (QAction* a : mnuEdit->actions())
        a->setEnabled(enabled);
}

void fomMain::defaultsCommand() {
    // The tone slider is not touched by settingsToControls, so it is reset and shown here.
    settings::setDefaults(m_state.settings);
    picSlider->resetRange();
    picSlider->showRange();
    settingsToControls();
}

void fomMain::sortPalette(bool zenkaku) {
    QLineEdit* box = zenkaku ? txtTxtZenTbl : txtTxtTbl;
    // An empty box returns without any message.
    if (box->text().isEmpty()) return; // nothing to sort
    const settings::Settings& s = m_state.settings;
    // Darkness is measured in the text view's font from the settings, so the order fits the font
    // the text is shown in.
    const QFont font = platform::viewFont(s.FontName, s.FontSize);
    const Outcome<QString> sorted = session().sortPalette(
        zenkaku, [&font](const QString& unit) { return platform::darknessOf(font, unit); });
    // On failure the message is shown and the box keeps its text.
    if (!sorted) {
        m_msg.show(sorted.message());
        return;
    }
    box->setText(*sorted);
}

void fomMain::helpTopic() {
    if (m_help) { // read once a run: the manual does not change under the program
        m_help->showNormal();
        m_help->raise();
        m_help->activateWindow();
        return;
    }
    // If reading fails, no window is created, so the next request tries every place again.
    const Outcome<dialogs::Manual> manual = dialogs::readManual(m_options.manualPaths);
    if (!manual) {
        m_msg.show(manual.message());
        return;
    }
    m_help = new dialogs::HelpWindow(*manual, this);
    // The window deletes itself when it is closed.
    m_help->setAttribute(Qt::WA_DeleteOnClose);
    m_help->show();
}

void fomMain::showVersion() {
    // The dialog lives on the stack for the length of runDialog.
    dialogs::fomVersion dialog(this);
    m_services.runDialog(dialog);
}

void fomMain::closeEvent(QCloseEvent* event) {
    // A close from the system during a picture load only requests cancellation, and then the close
    // goes on.
    if (m_loadCancel && m_systemClose) {
        m_loadCancel->store(true); // the decode ends at its next check; the close goes on
    } else if (m_loadCancel) {
        if (m_msg.show(Message{msg::stopConvertQuestion}, platform::MsgButtons::OkCancel) ==
            platform::MsgAnswer::Ok)
            m_loadCancel->store(true);
        event->ignore();
        return;
    } else if (ConvertFlg && (m_systemClose || m_live->running())) {
        // The run ends at its next cell; the close goes on. A live run was not asked for: no
        // question about it.
        CancelFlg = true;
    } else if (ConvertFlg) {
        // A close by the user or the exit commands asks first and never goes on.
        if (m_msg.show(Message{msg::stopConvertQuestion}, platform::MsgButtons::OkCancel) ==
            platform::MsgAnswer::Ok)
            CancelFlg = true;
        event->ignore();
        return;
    }
    // Reached when nothing runs, or after a system or live-run cancel was requested.
    event->accept();
    // A second accepted close does none of this, so the settings are written only once.
    if (m_closed) return;
    m_closed = true;
    // The text view's window is closed first if a text is loaded.
    if (m_textView && m_textView->isLoaded()) m_textView->closeWindow();
    recordPlacement();
    controlsToSettings();
    // A settings file that could not be used is never overwritten.
    if (!m_iniUnusable) settings::writeSettingsFile(m_state.IniPath, m_state.settings);
}

void fomMain::closeFromSystem() {
    // The flag is set only while close runs, so closeEvent can tell a system request from a user
    // close; it is cleared again afterwards.
    m_systemClose = true;
    close();
    m_systemClose = false;
}

void fomMain::recordPlacement() {
    // The placement is recorded into the settings that the close then writes to the file.
    m_placement.record(this, m_state.settings.MainWindow);
}

} // namespace zumbrel::mainwindow
