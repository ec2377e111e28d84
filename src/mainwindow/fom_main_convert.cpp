// fomMain: the convert command with its progress and stop, and the automatic tone range.
#include "engine/rounding.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "mainwindow/tone_slider.h"
#include "platform/code_page.h"
#include "platform/messenger.h"
#include "platform/surface.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

namespace zumbrel::mainwindow {

namespace {
// The message shown when selectedRect finds no valid area; both the convert and the automatic tone
// commands use it.
const QString kBadArea = QStringLiteral("選択範囲が不正です");
// Pending events run at most this often during a run: responsive, yet cheap per cell.
constexpr qint64 kEventIntervalMs = 15;

// Shows the wait cursor for the guard's lifetime, so every early return of a command still
// restores the cursor. Copying is deleted so the cursor is unset only once.
struct WindowBusy {
    explicit WindowBusy(QWidget* w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~WindowBusy() { m_w->unsetCursor(); }
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;
    QWidget* m_w;
};
} // namespace

void fomMain::convertCommand() {
    WindowBusy busy(this);
    // ConvertFlg stops a second run begun from the events processed during a run (see shouldStop
    // below). The control check, and any message it shows, comes before that test.
    if (!ConvertCheck() || ConvertFlg) return;
    ConvertFlg = true;
    // Clearing CancelFlg keeps an earlier stop request from ending this run at once.
    CancelFlg = false;
    AllEnabled(false);
    SettingGet();
    TextConvert();
    // Restores the button's text, which the progress callback replaced with a percentage.
    cmdWrite->setText(QStringLiteral("変換"));
    AllEnabled(true);
    ConvertFlg = false;
}

bool fomMain::ConvertCheck() {
    const auto failure = checkControls();
    if (!failure) return true;
    m_msg.show(failure->message,
               failure->warning ? platform::MsgIcon::Warning : platform::MsgIcon::None);
    return false;
}

void fomMain::TextConvert() {
    // Without a picture, the text view is given empty text.
    if (!picBord->hasPicture()) {
        if (m_textView) m_textView->View(QString());
        return;
    }
    const auto rect = selectedRect();
    if (!rect) {
        m_msg.show(kBadArea);
        return;
    }
    picData = platform::copyRect(picBord->picture(), *rect);
    const engine::PixelBlock block = platform::readPixelBlock(picData);
    const SliderModel& m = picSlider->model();
    const settings::Settings& s = m_state.settings;
    // The range uses the stored s.Low and s.High together with the slider's track width and button
    // widths.
    const ToneRange range =
        toneRangeFromPositions(s.Low, s.High, m.width(), m.buttonWidth(SliderModel::LowBtn),
                               m.buttonWidth(SliderModel::HighBtn));
    int shown = -1;
    const auto progress = [&](int percent) {
        // Repeated percentages are skipped, so the button text is only set on a change.
        if (percent == shown) return;
        shown = percent;
        cmdWrite->setText(QString::number(percent) + QStringLiteral(" ％"));
    };
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto shouldStop = [&] {
        // Events are processed at most every 15 ms. This keeps the window responsive and lets a
        // stop command set CancelFlg while the run goes on.
        if (sinceEvents.elapsed() >= kEventIntervalMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (!CancelFlg) return false;
        // The flag is consumed, so a stop request ends only this run.
        CancelFlg = false;
        return true;
    };
    const auto bytes = convertBlock(block, range, progress, shouldStop);
    if (!bytes) return; // stopped: the text view keeps its text
    // The code-page bytes are turned back into a string before the view gets them.
    if (m_textView) m_textView->View(platform::fromCodePage(*bytes));
}

void fomMain::toneAutoCommand() {
    WindowBusy busy(this);
    AllEnabled(false);
    SettingGet(); // a bad width text stops the copy after the slider and flags; go on with those
    ToneAuto();
    const settings::Settings& s = m_state.settings;
    // The buttons are placed from the stored s.Low and s.High even when ToneAuto returned early,
    // and then the slider is redrawn.
    picSlider->moveTo(SliderModel::LowBtn, s.Low);
    picSlider->moveTo(SliderModel::HighBtn, s.High);
    picSlider->SliderView();
    AllEnabled(true);
}

void fomMain::ToneAuto() {
    if (!picBord->hasPicture()) {
        toneAutoNoPicture();
        return;
    }
    const auto rect = selectedRect();
    if (!rect) {
        m_msg.show(kBadArea);
        return;
    }
    picTmp = platform::copyRect(picBord->picture(), *rect);
    settings::Settings& s = m_state.settings;
    // With no channel chosen, all three are switched on in the settings record itself, not only
    // for this scan.
    if (!s.Red && !s.Green && !s.Blue) s.Red = s.Green = s.Blue = true;
    toneAutoScan(platform::readPixelBlock(picTmp));
    // picTmp is released once scanned, unlike picData, which the convert run keeps.
    picTmp = QImage();
}

} // namespace zumbrel::mainwindow
