/*
 * Keeps at most one fomTextView alive, building it lazily in loaded() and forgetting it when the
 * window emits unloaded. showText, showTextInPlace and loadTextFile all go through loaded(), so
 * whichever runs first creates the window. On creation the window is placed beside the neighbour
 * given to setNeighbour, but only when that neighbour is in its normal state. The other methods
 * only test m_window, a QPointer that turns null once the window is destroyed, and never create a
 * window.
 */
#include "textview/text_view_launcher.h"

#include "textview/fom_text_view.h"

namespace zumbrel::textview {

TextViewLauncher::TextViewLauncher(settings::AppState& state, platform::Services& services,
                                   dialogs::clsComDlg& dialog,
                                   std::function<QImage()> convertedPicture,
                                   std::function<engine::CellColors()> convertedColors)
    : m_state(state), m_services(services), m_dialog(dialog),
      m_convertedPicture(std::move(convertedPicture)),
      m_convertedColors(std::move(convertedColors)) {}

TextViewLauncher::~TextViewLauncher() {
    // data() gives null when the window is already gone, and deleting null does nothing.
    delete m_window.data();
}

fomTextView* TextViewLauncher::loaded() {
    if (!m_window) {
        auto* w =
            new fomTextView(m_state, m_services, m_dialog, m_convertedPicture, m_convertedColors);
        // The handler clears m_window only while it still points at this window, so a newer window
        // made in the meantime is kept. deleteLater defers the deletion so the window is not
        // destroyed inside its own signal.
        QObject::connect(w, &fomTextView::unloaded, w, [this, w] {
            if (m_window == w) m_window = nullptr;
            w->deleteLater();
        });
        m_window = w;
        // Only a neighbour in its normal state has a rectangle worth standing beside.
        const bool normal = m_neighbour && m_neighbour->isVisible() &&
                            !(m_neighbour->windowState() &
                              (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        // With no neighbour, or one that is hidden, minimised, maximised or full screen,
        // prepareWindow gets an empty rectangle and no keep-clear list. m_keepClear is only called
        // in the normal case.
        w->prepareWindow(normal ? m_neighbour->frameGeometry() : QRect(),
                         normal && m_keepClear ? m_keepClear() : QList<QRect>());
    }
    return m_window;
}

fomTextView* TextViewLauncher::shown() {
    loaded()->show();
    // Raising and activating after show() also brings forward a window that was already open
    // behind others.
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

void TextViewLauncher::showText(const QString& txt) {
    shown()->showText(txt);
}
void TextViewLauncher::showTextInPlace(const QString& txt) {
    fomTextView* w = loaded();
    if (!w->isVisible()) {
        // The user is at the main window's controls: the focus stays there.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    w->showTextInSteps(txt);
}

bool TextViewLauncher::rendering() const {
    // Reports false when there is no window, without creating one.
    return m_window && m_window->rendering();
}

void TextViewLauncher::loadTextFile(const QString& path) {
    shown()->loadTextFile(path);
}
bool TextViewLauncher::isLoaded() const {
    return !m_window.isNull();
}
fomTextView* TextViewLauncher::window() const {
    return m_window;
}

void TextViewLauncher::closeWindow() {
    if (m_window) m_window->close();
}

void TextViewLauncher::resetCaption() {
    if (m_window) m_window->resetCaption();
}

} // namespace zumbrel::textview
