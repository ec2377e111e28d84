// The main window fomMain: the picture, the conversion controls, start-up and closing.
#pragma once

#include "command/convert_check.h"
#include "command/convert_session.h"
#include "command/slider_model.h"
#include "engine/area_rect.h"
#include "engine/glyph_shapes.h"
#include "mainwindow/main_layout.h"
#include "platform/outer_placement.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QScrollBar;

namespace zumbrel::settings {
struct AppState;
}
namespace zumbrel::platform {
class Messenger;
struct PictureLoad;
struct Services;
} // namespace zumbrel::platform
namespace zumbrel::dialogs {
class clsComDlg;
class HelpWindow;
} // namespace zumbrel::dialogs

namespace zumbrel::mainwindow {

class LiveConvert;
class PictureFrame;
class TextViewPort;
class ToneSlider;

struct MainOptions {
    QString commandLine;     // the whole command line: one path
    QStringList manualPaths; // where the manual may be, the first that holds it counting
};

class fomMain : public QMainWindow {
    Q_OBJECT
public:
    // Reads the settings file at state.IniPath and restores the window; show() it afterwards.
    fomMain(settings::AppState& state, platform::Services& services, dialogs::clsComDlg& comDlg,
            TextViewPort& textView, MainOptions options, QWidget* parent = nullptr);
    ~fomMain() override;

    // Controls, named as the rest of the program knows them.
    QWidget* picCmdTray = nullptr;
    PictureFrame* picBord = nullptr;
    QScrollBar* hscBord = nullptr;
    QScrollBar* vscBord = nullptr;
    QLineEdit* txtWidth = nullptr;
    QCheckBox* chkReverce = nullptr;
    QCheckBox* chkZenkaku = nullptr;
    QComboBox* cboMode = nullptr; // 明暗, トレース, 混合: how a cell's character is chosen
    QCheckBox* chkRed = nullptr;
    QCheckBox* chkGreen = nullptr;
    QCheckBox* chkBlue = nullptr;
    QLineEdit* txtSlider[2] = {};
    ToneSlider* picSlider = nullptr;
    QLabel* lblTxtTbl = nullptr;
    QLineEdit* txtTxtTbl = nullptr;
    QLabel* lblTxtZenTbl = nullptr;
    QLineEdit* txtTxtZenTbl = nullptr;
    QPushButton* cmdSetInit = nullptr;
    QPushButton* cmdRead = nullptr;
    QPushButton* cmdWrite = nullptr;
    QPushButton* cmdExit = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuEditLive = nullptr;  // 自動変換: the text follows the controls
    QMenu* mnuView = nullptr;        // the picture's view scale
    QAction* mnuViewScale = nullptr; // shows the scale, never chosen
    QAction* mnuViewFit = nullptr;
    QAction* mnuViewActual = nullptr;
    QAction* mnuViewZoomIn = nullptr;
    QAction* mnuViewZoomOut = nullptr;
    QLabel* lblStatus = nullptr; // the status line
    QAction* mnuHelpTopic = nullptr;
    QAction* mnuHelpVersion = nullptr;

    bool convertRunning() const { return ConvertFlg; }
    // The picture the last conversion read, for the text view's picture colour.
    const QImage& workPicture() const { return picData; }
    // The cell colours of the last converted text, for the text view's 色付き: read from the
    // pixels that run read, once for its grid (a new tone range keeps them).
    engine::CellColors convertedColors();
    // Live conversion: whether a run is under way or due.
    LiveConvert& live() { return *m_live; }
    // What the user looks at, on the screen: the marked area's part in sight, then the
    // picture's; none without a picture.
    QList<QRect> lookedAt() const;
    // Opens the first file of a drop, or reads the current file again.
    void dropOnPicture(const QMimeData* data);
    // A file named at a start, this one's or a later instance's: a ".txt" file opens in the
    // text view, any other file as the picture; a name that is no file is only kept as
    // PicturePath.
    void openNamedFile(const QString& path);

    // A close from outside the program (a task manager, the system shutting down): a running
    // conversion is stopped without asking, and the window closes as usual.
    void closeFromSystem();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settingsToControls();
    // False when the width text is no 16-bit number: the fields after it keep their values.
    bool controlsToSettings();
    void setControlsEnabled(bool enabled);

    void choosePicture();
    void openPicture(const QString& path);
    // Decodes on a worker thread while the window's events run, so that a close from the system
    // or the user's stop question gets through during a long decode.
    platform::PictureLoad loadPictureResponsively(const QString& path);
    void editCut();
    void editCopy();
    void editPaste();

    void convertCommand();
    enum class ConvertMode { Command, Live };
    // The convert command up to its text: the check, the settings copy, the tone range and the
    // run. nullopt when refused, busy or stopped. Only the command shows messages and progress
    // and disables the controls.
    std::optional<QString> convertText(ConvertMode mode);
    void toneAutoCommand();
    void defaultsCommand();
    void helpTopic();
    void showVersion();
    void sortPalette(bool zenkaku);

    // The command line's file: runs once, at the first activation.
    void firstActivation();
    void createViewMenu();
    void createStatusLine();
    // The status line: the zoom, the picture's size and the area's, in picture pixels.
    void showStatus();

    void createControls();
    void createMenus();
    void nameControls();
    void explainControls();
    void applyLayout();
    void restorePlacement();
    void recordPlacement();
    // keepScroll: the same file read again stays where the user had scrolled it.
    void clearedPicture(const QString& caption, bool keepScroll = false);

    bool conversionAllowed(bool report);
    std::optional<QString> runConversion(bool report);
    // Keeps what a finished run read, for its text's colours (content: the picture's key).
    void keepFinishedRun(qint64 content);
    command::ConvertControls controls() const;
    engine::AreaSelection selection() const;
    // The convert command over the controls as they are now, the slider and the settings.
    command::ConvertSession session();

    settings::AppState& m_state;
    platform::Services& m_services;
    platform::Messenger& m_msg;
    dialogs::clsComDlg& m_comDlg;
    TextViewPort* m_textView;
    friend class LiveConvert; // runs the conversion and shows its text
    std::unique_ptr<LiveConvert> m_live;
    MainOptions m_options;
    MainLayout m_layout;
    engine::GlyphShapes m_glyphs; // the view font's glyph shapes, for trace and mixed runs
    engine::CellCache m_cells;    // the last run's cell levels: a tone change only maps them
    QImage picData;
    // The last finished run: the pixels it read and its grid, and their colours once asked for.
    struct FinishedRun {
        QImage picture;
        qint64 content;
        engine::AreaSelection area;
        engine::RunParams params;
        std::optional<engine::CellColors> colors;
    };
    std::optional<FinishedRun> m_finished;
    bool ConvertFlg = false;
    bool CancelFlg = false;
    std::atomic_bool* m_loadCancel = nullptr; // set while a picture loads
    bool m_firstActivated = false;
    QString m_shownFile; // the file the picture was read from, "" for none or a pasted one
    bool m_firstShown = false;
    platform::OuterPlacement m_placement; // the stored placement includes the frame
    bool m_closed = false;
    bool m_systemClose = false;
    QPointer<dialogs::HelpWindow> m_help;
    bool m_iniUnusable = false; // told at start-up; that file is then never written
};

} // namespace zumbrel::mainwindow
