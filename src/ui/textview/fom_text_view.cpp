/*
 * Runs the text view window, a top-level window that renders text into an image and shows that
 * image in a scrolled viewport. The text and style go to platform::renderText, either at once in
 * drawViewText or in timed slices through a SteppedRender driven by a timer. Either way the image
 * lands in the surface picCopyBuf; fitScrollBars fits the bars to it, and moveSurface shifts it by
 * the bars' values. textReplaced runs before each new text, dropping the trims and cached cell
 * colours that textColors later rebuilds. A spare image is reused between stepped renderings and
 * freed after a pause.
 */
#include "textview/fom_text_view.h"

#include "engine/rounding.h"
#include "messages/messages.h"
#include "platform/messenger.h"
#include "platform/scrolled_surface.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "settings/live_setting.h"
#include "text/text_file_rules.h"
#include "textview/font_note.h"
#include "textview/text_view_widgets.h"
#include "view/scroll_keys.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace zumbrel::textview {

using text::defaultCaption;
using view::KeyScroll;
using view::keyScroll;
using view::ScrollBarId;
namespace {

// This is the window's design size in twips, used when no placement is stored; at 96 DPI, with 15
// twips per pixel, it is 426 x 323 pixels.
constexpr double kDesignWidthTwips = 6390;
constexpr double kDesignHeightTwips = 4845;
constexpr double kScrollBarTwips = 255;
// The bars' line and page steps, in pixels.
constexpr int kSmallStep = 16;
constexpr int kLargeStep = 32;
// A live rendering works this long between the window's events.
constexpr qint64 kRenderStepMs = 8;
// Changes this far apart count as a pause of the live conversion.
constexpr int kSparePauseMs = 2000;

QScrollBar* makeScrollBar(Qt::Orientation o, QWidget* parent) {
    auto* bar = new QScrollBar(o, parent);
    // Each bar starts with an empty range and disabled, until fitScrollBars fits it to a picture.
    bar->setRange(0, 0);
    bar->setSingleStep(kSmallStep);
    bar->setPageStep(kLargeStep);
    bar->setEnabled(false);
    // The bars take no focus, so the keys stay with picView.
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

} // namespace

fomTextView::fomTextView(settings::AppState& state, platform::Services& services,
                         dialogs::clsComDlg& dialog, PictureSource convertedPicture,
                         ColorSource convertedColors)
    // A plain top-level window without an owner: window managers hand the focus back to it when
    // its dialogs close (a tool window is skipped), and it is not kept above the main window,
    // which it would otherwise cover for good.
    : QMainWindow(nullptr, Qt::Window), m_state(state), m_services(services),
      m_messenger(services.messenger), m_dialog(dialog),
      m_convertedPicture(std::move(convertedPicture)),
      m_convertedColors(std::move(convertedColors)) {
    setWindowTitle(defaultCaption());
    createControls();
    createMenus();
    // With the default interval of 0, a step runs each time the event loop is free, and each step
    // works up to kRenderStepMs.
    m_renderSteps = new QTimer(this);
    connect(m_renderSteps, &QTimer::timeout, this, &fomTextView::renderStep);
    // The spare surface saves an allocation per change while the changes go on; once they pause
    // it is memory the size of the whole rendering held for nothing.
    m_freeSpare = new QTimer(this);
    m_freeSpare->setObjectName(QStringLiteral("timFreeSpare"));
    m_freeSpare->setSingleShot(true);
    m_freeSpare->setInterval(kSparePauseMs);
    connect(m_freeSpare, &QTimer::timeout, this, [this] { m_spare = QImage(); });
}

fomTextView::~fomTextView() = default;

void fomTextView::createControls() {
    // The font note, when it shows, stands over the text and takes its height.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    fontNote = new FontNote(central);
    // Choosing the suggested family stores it in the settings, then restyles, redraws and refits
    // the view.
    connect(fontNote, &FontNote::useFont, this, [this](const QString& family) {
        m_state.settings.FontName = family;
        applyFont();
        redrawAndFit();
    });
    column->addWidget(fontNote);
    m_client = new QWidget(central);
    column->addWidget(m_client, 1);
    // Resizes of the client area are caught in eventFilter to lay out the view and both bars.
    m_client->installEventFilter(this);

    picView = new ViewportWidget(m_client);
    // The surface is a child of the viewport, so moving it to negative offsets scrolls it within
    // the view.
    picCopyBuf = new SurfaceWidget(picView);
    picCopyBuf->hide();
    vscView = makeScrollBar(Qt::Vertical, m_client);
    hscView = makeScrollBar(Qt::Horizontal, m_client);
    // The bars' thickness is 255 twips, which is 17 pixels at 96 DPI.
    const int thickX = platform::twipsToPixelsX(kScrollBarTwips);
    const int thickY = platform::twipsToPixelsY(kScrollBarTwips);
    vscView->resize(thickX, vscView->height());
    hscView->resize(hscView->width(), thickY);
    picView->setAccessibleName(QString::fromUtf8("テキスト"));
    picCopyBuf->setAccessibleName(QString::fromUtf8("テキストの画像"));
    vscView->setAccessibleName(QString::fromUtf8("縦スクロール"));
    hscView->setAccessibleName(QString::fromUtf8("横スクロール"));
    // With picView as the focus proxy, focusing the window puts the keys on the text.
    setFocusProxy(picView);
    picView->setFocus(); // the page and arrow keys scroll as soon as the window shows

    // Change and scroll (thumb drag) events both move the surface.
    connect(vscView, &QScrollBar::valueChanged, this, [this] { moveSurface(); });
    // moveSurface only reads the current values, so running it twice for one move does no harm.
    connect(vscView, &QScrollBar::sliderMoved, this, [this] { moveSurface(); });
    connect(hscView, &QScrollBar::valueChanged, this, [this] { moveSurface(); });
    connect(hscView, &QScrollBar::sliderMoved, this, [this] { moveSurface(); });

    // The handler returns whether the key scrolled, so picView can leave other keys to their
    // normal path.
    picView->onKey = [this](int key) { return scrollByKey(key); };
    picView->onDrop = [this](const QMimeData* mime) { fileDrop(mime); };
    // The wheel is handed to the vertical bar.
    picView->wheelTarget = vscView;
    picCopyBuf->onDrag = [this](int x, int y) { dragScroll(x, y); };
    // The surface can ask for a rendering at a device pixel ratio; it gets the current text, style
    // and converted picture.
    picCopyBuf->renderAt = [this](qreal dpr) {
        return platform::renderText(m_viewText, m_style,
                                    m_convertedPicture ? m_convertedPicture() : QImage(), dpr);
    };
}

void fomTextView::createMenus() {
    // An empty key sequence adds the action without a shortcut.
    const auto add = [this](QMenu* menu, const char* caption, QKeySequence key, auto handler) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
    mnuFileOpen =
        add(file, "開く(&O)", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openTextFile(); });
    mnuFileSave =
        add(file, "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveText(); });
    mnuFileSaveas = add(file, "名前を付けて保存(&A)", {}, [this] { saveTextAs(); });
    mnuFileExit = add(file, "閉じる(&X)", {}, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QString::fromUtf8("編集(&E)"));
    mnuEditCut =
        add(edit, "切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { cutText(); });
    mnuEditCopy = add(edit, "ｺﾋﾟｰ(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copyText(); });
    mnuEditPaste =
        add(edit, "貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { pasteText(); });
    mnuEditPicCopy = add(edit, "画像形式でｺﾋﾟｰ", {}, [this] { copyPicture(); });
    edit->addSeparator();
    mnuEditResize =
        add(edit, "余白除去(&D)", QKeySequence(Qt::CTRL | Qt::Key_D), [this] { trimMargins(); });
    edit->addSeparator();
    mnuEditFont = add(edit, "ﾌｫﾝﾄの設定(&F)...", {}, [this] { chooseFont(); });
    mnuEditColor = add(edit, "色の設定(&L)...", {}, [this] { chooseColors(); });
    // Beside the colours: a switch kept with the settings beyond the classic file.
    mnuEditColorText = edit->addAction(QString::fromUtf8("色付き(&U)"));
    mnuEditColorText->setObjectName(QStringLiteral("mnuEditColorText"));
    mnuEditColorText->setCheckable(true);
    // The switch reads the live settings file only when a settings path exists; without one it
    // starts unchecked.
    mnuEditColorText->setChecked(
        !m_state.IniPath.isEmpty() &&
        settings::readColorText(settings::liveSettingPath(m_state.IniPath)));
    // It is connected after the initial setChecked, so loading the state does not write it back or
    // redraw.
    connect(mnuEditColorText, &QAction::toggled, this, &fomTextView::switchColorText);
}

void fomTextView::prepareWindow(const QRect& neighbour, const QList<QRect>& keepClear) {
    const settings::Placement& p = m_state.settings.TextWindow;
    // The neighbour's screen is the one under its centre; an invalid neighbour gives none.
    const QScreen* neighbourScreen =
        neighbour.isValid() ? QGuiApplication::screenAt(neighbour.center()) : nullptr;
    const QSize design =
        platform::twipsToPixels(0, 0, kDesignWidthTwips, kDesignHeightTwips).size();
    // A stored width above 0 means a placement was saved, and it wins over both defaults.
    if (p.Width > 0) {
        m_placement.placeStored(this, p);
        platform::OuterPlacement::applyState(this, p.State);
    } else if (neighbourScreen) {
        // Live conversion needs both windows in sight: a first placement stands beside the main
        // window where the screen has room, else where it hides the least of its picture.
        const QRect available = neighbourScreen->availableGeometry();
        const std::optional<QRect> beside = platform::besideNeighbour(neighbour, design, available);
        m_placement.place(this,
                          beside ? *beside
                                 : platform::leastCovering(neighbour, design, available, keepClear),
                          false);
    } else {
        // If there is no screen at all, a 1024 x 768 area is assumed.
        const QRect screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->geometry()
                                 : QRect(0, 0, 1024, 768);
        const double sw = platform::pixelsToTwipsX(screen.width());
        const double sh = platform::pixelsToTwipsY(screen.height());
        // The design size is centred on the screen in twips: a 19200 twip wide screen gives a left
        // edge of (19200 - 6390) / 2 = 6405, and the result is shifted to the screen's origin.
        m_placement.place(this,
                          platform::twipsToPixels((sw - kDesignWidthTwips) / 2,
                                                  (sh - kDesignHeightTwips) / 2, kDesignWidthTwips,
                                                  kDesignHeightTwips)
                              .translated(screen.topLeft()),
                          false);
    }
    // Font and colours are read from the settings again each time the window is prepared.
    applyFont();
    applyColors();
}

void fomTextView::savePlacement() {
    m_placement.record(this, m_state.settings.TextWindow);
}

bool fomTextView::event(QEvent* e) {
    return m_placement.event(this, e, [this](QEvent* ev) { return QMainWindow::event(ev); });
}

void fomTextView::closeEvent(QCloseEvent* e) {
    // The flag makes the placement save and the unloaded signal happen once, even if close comes
    // again.
    if (!m_unloaded) {
        m_unloaded = true;
        savePlacement();
        Q_EMIT unloaded();
    }
    e->accept();
}

bool fomTextView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_client && e->type() == QEvent::Resize) layoutClient();
    return QMainWindow::eventFilter(watched, e);
}

void fomTextView::layoutClient() {
    const int sw = m_client->width();
    const int sh = m_client->height();
    // Each axis is laid out only while the client exceeds the bar thickness on it. A width of 400
    // with a 17 pixel bar gives a 383 wide view with the bar at x 383; a narrower client leaves
    // the widths as they were.
    if (sw > vscView->width()) {
        picView->setGeometry(0, 0, sw - vscView->width(), picView->height());
        vscView->move(picView->width(), 0);
        hscView->setGeometry(0, picView->height(), picView->width(), hscView->height());
    }
    if (sh > hscView->height()) {
        picView->setGeometry(0, 0, picView->width(), sh - hscView->height());
        vscView->setGeometry(picView->width(), 0, vscView->width(), picView->height());
        hscView->move(0, picView->height());
    }
    fitScrollBars();
}

void fomTextView::applyFont() {
    m_style.fontName = m_state.settings.FontName;
    m_style.fontSize = m_state.settings.FontSize;
    // The font note checks the chosen family and shows a note when it applies.
    fontNote->check(m_style.fontName);
}

void fomTextView::applyColors() {
    m_style.foreColor = m_state.settings.ForeColor;
    m_style.backColor = m_state.settings.BackColor;
}

bool fomTextView::hasPicture() const {
    return picCopyBuf->hasPicture();
}
const QImage& fomTextView::picture() const {
    return picCopyBuf->picture();
}

void fomTextView::textReplaced(bool converted) {
    m_converted = converted;
    // Trims and cached colours belong to the previous text, so both are dropped.
    m_trims.clear();
    m_colors.reset();
}

engine::CellColors fomTextView::textColors() {
    // The colours are empty unless the switch is on, the text came from a conversion and a colour
    // source exists.
    if (!mnuEditColorText->isChecked() || !m_converted || !m_convertedColors) return {};
    // The colours are cached until the next textReplaced; the trims are replayed in the order they
    // were made.
    if (!m_colors) {
        engine::CellColors colors = m_convertedColors();
        for (const Trim& t : m_trims)
            colors = engine::trimmedColors(colors, t.first, t.end, t.margin);
        m_colors = std::move(colors);
    }
    return *m_colors;
}

void fomTextView::switchColorText(bool on) {
    // A preference: a failed write is not worth a box.
    if (!m_state.IniPath.isEmpty())
        settings::writeColorText(settings::liveSettingPath(m_state.IniPath), on);
    drawViewText(); // the colours cannot change the size
}

void fomTextView::showText(const QString& txt, bool reportFailure) {
    // The text is marked as converted, so its cell colours can be used.
    textReplaced(true);
    m_viewText = txt;
    drawViewText(reportFailure);
    fitScrollBars();
}

void fomTextView::redrawAndFit() {
    drawViewText();
    fitScrollBars();
}

void fomTextView::showTextInSteps(const QString& txt) {
    textReplaced(true);
    m_viewText = txt;
    m_style.colors = textColors();
    // When the style and picture do not call for steps, the text is drawn at once, with no failure
    // box.
    if (!rendersInSteps(m_style, m_convertedPicture ? m_convertedPicture() : QImage())) {
        showText(txt, false);
        return;
    }
    // The pause clock stops while a rendering runs; renderStep restarts it once the result is in.
    m_freeSpare->stop();
    // A new rendering replaces any one under way, and the spare image is handed to it for reuse.
    m_render = std::make_unique<platform::SteppedRender>(txt, m_style, std::move(m_spare));
    m_renderSteps->start();
}

void fomTextView::renderStep() {
    // step returns false while work remains, and the timer then calls again.
    if (!m_render || !m_render->step(kRenderStepMs)) return;
    m_renderSteps->stop();
    const std::optional<QImage> rendering = m_render->result();
    m_render.reset();
    // The picture being replaced becomes the spare for the next rendering.
    m_spare = picCopyBuf->takePicture();
    // A failed rendering leaves the view with a null picture.
    picCopyBuf->setPicture(rendering.value_or(QImage()));
    fitScrollBars();
    // Until the next change, the spare is freed after the pause.
    m_freeSpare->start();
    // An empty view would say nothing; a box with every change of a live conversion too much.
    if (rendering)
        m_stepsFailed = false;
    else if (!std::exchange(m_stepsFailed, true))
        m_messenger.showFor(this, {msg::previewOutOfMemory, MessageKind::Warning});
}

void fomTextView::drawViewText(bool reportFailure) {
    m_render.reset(); // this drawing is the newer
    m_renderSteps->stop();
    // This path renders into the former picture, so the spare is not needed.
    m_spare = QImage();
    QImage former = picCopyBuf->takePicture();
    m_style.colors = textColors();
    const QImage converted = m_convertedPicture ? m_convertedPicture() : QImage();
    const Outcome<QImage> rendering =
        platform::renderText(m_viewText, m_style, converted, 1, std::move(former));
    if (!rendering) {
        if (!reportFailure) return;
        m_messenger.showFor(this, rendering.message());
        return;
    }
    picCopyBuf->setPicture(*rendering);
}

void fomTextView::fitScrollBars() {
    // Without a picture the surface is made zero-sized and hidden, so both bars fit to an empty
    // size.
    if (!picCopyBuf->hasPicture()) {
        picCopyBuf->resize(0, 0);
        picCopyBuf->hide();
    } else {
        picCopyBuf->show();
    }
    platform::fitBar(vscView, picCopyBuf->height(), picView->height());
    platform::fitBar(hscView, picCopyBuf->width(), picView->width());
    moveSurface();
}

void fomTextView::moveSurface() {
    // Negative offsets: a vertical value of 50 shows the surface from its 50th row.
    picCopyBuf->move(-hscView->value(), -vscView->value());
}

bool fomTextView::scrollByKey(int key) {
    KeyScroll k{};
    // The keys page by the viewport's height; false means the key does not scroll, and it is left
    // unhandled.
    if (!keyScroll(key, hscView->value(), hscView->maximum(), vscView->value(), vscView->maximum(),
                   picView->height(), k))
        return false;
    (k.bar == ScrollBarId::Vertical ? vscView : hscView)->setValue(k.value);
    return true;
}

// x and y are surface pixels; adding the surface's offset, which is minus the scroll value, gives
// viewport pixels.
void fomTextView::dragScroll(int x, int y) {
    // Both bars step, the vertical first.
    const bool down = platform::dragBar(vscView, y + picCopyBuf->y(), picView->height());
    const bool across = platform::dragBar(hscView, x + picCopyBuf->x(), picView->width());
    // The surface is repainted at once rather than on a later update, so it follows the drag.
    if (down || across) picCopyBuf->repaint();
}

void fomTextView::resetCaption() {
    setWindowTitle(defaultCaption());
}

} // namespace zumbrel::textview
