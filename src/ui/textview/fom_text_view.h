// The text view window: shows text art as one rendered surface scrolled inside a viewport.
#pragma once

#include "engine/cell_colors.h"
#include "platform/outer_placement.h"
#include "platform/text_renderer.h"
#include "settings/settings.h"

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMimeData;
class QScrollBar;
class QTimer;

namespace zumbrel::platform {
class Messenger;
struct Services;
} // namespace zumbrel::platform
namespace zumbrel::dialogs {
class clsComDlg;
}

namespace zumbrel::textview {

class FontNote;
class SurfaceWidget;
class ViewportWidget;

class fomTextView : public QMainWindow {
    Q_OBJECT

public:
    using PictureSource = std::function<QImage()>;
    // The cell colours of the latest converted text, as it came from the conversion.
    using ColorSource = std::function<engine::CellColors()>;

    fomTextView(settings::AppState& state, platform::Services& services, dialogs::clsComDlg& dialog,
                PictureSource convertedPicture, ColorSource convertedColors = {});
    ~fomTextView() override;

    // Placement of the whole window, frame included, from Settings.TextWindow, or at the design
    // size beside the neighbour's outer rectangle where there is room, else where it covers the
    // least of keepClear (screen rectangles, the first counting most) and the neighbour, else
    // centred without a neighbour; then font and colours.
    void prepareWindow(const QRect& neighbour = {}, const QList<QRect>& keepClear = {});

    // reportFailure false: a rendering that fails leaves the surface empty without a message
    // (live conversion, where a box would come back with every change).
    void showText(const QString& txt, bool reportFailure = true);
    // Live conversion: ViewText at once, and its rendering in steps between the window's events;
    // the former rendering shows until the new one is whole. Any other drawing cancels it. A
    // failure is reported once, not again while the renderings after it fail too.
    void showTextInSteps(const QString& txt);
    bool rendering() const { return m_render != nullptr; }
    // A rendering's memory is kept for the next one while changes go on.
    bool holdsSpare() const { return !m_spare.isNull(); }
    void loadTextFile(const QString& fnm);
    // The caption without a file name, after a new picture.
    void resetCaption();

    // ViewText, the text the view holds.
    const QString& viewText() const { return m_viewText; }

    ViewportWidget* picView = nullptr;
    SurfaceWidget* picCopyBuf = nullptr;
    QScrollBar* vscView = nullptr;
    QScrollBar* hscView = nullptr;
    FontNote* fontNote = nullptr; // a proportional font breaks the columns

    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveas = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuEditPicCopy = nullptr;
    QAction* mnuEditResize = nullptr;
    QAction* mnuEditFont = nullptr;
    QAction* mnuEditColor = nullptr;
    QAction* mnuEditColorText = nullptr; // 色付き: each character in its cell's colour

Q_SIGNALS:
    // The window has recorded its placement and is closing.
    void unloaded();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyFont();
    void applyColors();
    void drawViewText(bool reportFailure = true); // renders ViewText onto picCopyBuf
    void fitScrollBars();
    bool scrollByKey(int key); // false for a key that does not scroll
    void dragScroll(int x, int y);

    // Files.
    bool readTextFile(const QString& fnm); // true when nothing was read
    void openTextFile();
    void saveText();
    void saveTextAs();
    void saveTextFile(const QString& fnm);

    // Edit menu and drops.
    void cutText();
    void copyText();
    void pasteText();
    void copyPicture();
    void trimMargins();
    void chooseFont();
    void chooseColors();
    void switchColorText(bool on);
    void fileDrop(const QMimeData* data);

    bool hasPicture() const;
    // The colours of ViewText when 色付き is on and the text is a conversion's (margins cut as
    // the text was); empty otherwise.
    engine::CellColors textColors();
    // A new text: a conversion's (its colours can be had) or any other.
    void textReplaced(bool converted);
    QByteArray htmlOfText(bool fragment);
    void putOnClipboard();
    const QImage& picture() const;

    void createControls();
    void createMenus();
    void layoutClient();
    void savePlacement();
    void moveSurface();
    void redrawAndFit();
    void renderStep();

    settings::AppState& m_state;
    platform::Services& m_services;
    platform::Messenger& m_messenger;
    dialogs::clsComDlg& m_dialog;
    PictureSource m_convertedPicture;

    QWidget* m_client = nullptr;
    QString m_viewText;
    platform::SurfaceStyle m_style;
    bool m_unloaded = false;
    std::unique_ptr<platform::SteppedRender> m_render;
    QTimer* m_renderSteps = nullptr;
    QTimer* m_freeSpare = nullptr;
    QImage m_spare;             // the rendering before the shown one, drawn on again by the next
    bool m_stepsFailed = false; // the last rendering in steps could not be drawn, and said so
    ColorSource m_convertedColors;
    bool m_converted = false; // ViewText is a conversion's, margins cut as m_trims say
    struct Trim {
        qsizetype first, end;
        int margin;
    };
    std::vector<Trim> m_trims;
    std::optional<engine::CellColors> m_colors; // the colours of ViewText, once asked for
    platform::OuterPlacement m_placement; // placements are of the whole window, frame included
};

} // namespace zumbrel::textview
