// Owns the one text view window: creates it on demand, forgets it when it closes.
#pragma once

#include "engine/cell_colors.h"
#include "settings/settings.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace zumbrel::platform {
struct Services;
}
namespace zumbrel::dialogs {
class clsComDlg;
}

namespace zumbrel::textview {

class fomTextView;

class TextViewLauncher {
public:
    // convertedColors: the cell colours of the latest converted text, for 色付き.
    TextViewLauncher(settings::AppState& state, platform::Services& services,
                     dialogs::clsComDlg& dialog, std::function<QImage()> convertedPicture,
                     std::function<engine::CellColors()> convertedColors = {});
    ~TextViewLauncher();
    TextViewLauncher(const TextViewLauncher&) = delete;
    TextViewLauncher& operator=(const TextViewLauncher&) = delete;

    void showText(const QString& txt); // show (load if needed), bring forward, draw
    // Draws where the window stands, without bringing it forward or taking the focus; opens it
    // (without the focus) when it is not open. A failed rendering is not reported.
    void showTextInPlace(const QString& txt);
    bool rendering() const;                 // a rendering of showTextInPlace is still under way
    void loadTextFile(const QString& path); // open a text file into the view
    bool isLoaded() const;
    fomTextView* window() const;
    void closeWindow();  // records the placement, as the user's closing does
    void resetCaption(); // back to "Text View" after a new picture
    // The window that a first opening without a stored placement stands beside, and what of it
    // that opening covers the least of where there is no room beside it (screen rectangles, the
    // first counting most).
    void setNeighbour(QWidget* window, std::function<QList<QRect>()> keepClear = {}) {
        m_neighbour = window;
        m_keepClear = std::move(keepClear);
    }

private:
    fomTextView* loaded();
    fomTextView* shown();

    settings::AppState& m_state;
    platform::Services& m_services;
    dialogs::clsComDlg& m_dialog;
    std::function<QImage()> m_convertedPicture;
    std::function<engine::CellColors()> m_convertedColors;
    QPointer<fomTextView> m_window;
    QPointer<QWidget> m_neighbour;
    std::function<QList<QRect>()> m_keepClear;
};

} // namespace zumbrel::textview
