// fomMain: the convert command with its progress and stop, and the automatic tone range.
#include "command/convert_session.h"
#include "engine/code_page.h"
#include "mainwindow/busy_pointer.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/live_convert.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "mainwindow/tone_slider.h"
#include "messages/messages.h"
#include "platform/messenger.h"
#include "platform/surface.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <new>

namespace zumbrel::mainwindow {

using command::AreaModel;

namespace {
// Pending events run at most this often during a run: responsive, yet cheap per cell.
constexpr qint64 kEventIntervalMs = 15;
constexpr unsigned kCellsPerClockCheck = 64;
} // namespace

command::ConvertControls fomMain::controls() const {
    command::ConvertControls c;
    c.widthText = txtWidth->text();
    c.zenkaku = chkZenkaku->checkState() == Qt::Checked;
    c.textTable = txtTxtTbl->text();
    c.zenTable = txtTxtZenTbl->text();
    c.red = chkRed->checkState() == Qt::Checked;
    c.green = chkGreen->checkState() == Qt::Checked;
    c.blue = chkBlue->checkState() == Qt::Checked;
    c.reverse = chkReverce->checkState() == Qt::Checked;
    c.mode = engine::ConvertMode(cboMode->currentIndex()); // items in the modes' order
    return c;
}

engine::AreaSelection fomMain::selection() const {
    const AreaModel& a = picBord->area();
    return {a.AreaFlg, a.AreaX1, a.AreaY1, a.AreaX2, a.AreaY2};
}

command::ConvertSession fomMain::session() {
    command::ConvertSession s(controls(), picSlider->model(), m_state.settings);
    s.setGlyphShapes(&m_glyphs);
    return s;
}

bool fomMain::controlsToSettings() {
    return session().copySettings();
}

void fomMain::convertCommand() {
    if (ConvertFlg && m_live->running()) {
        // A live run is under way: it stops, and the command runs once it has unwound.
        CancelFlg = true;
        QTimer::singleShot(0, this, &fomMain::convertCommand);
        return;
    }
    BusyPointer busy(this);
    const std::optional<QString> text = convertText(ConvertMode::Command);
    if (text && m_textView) m_textView->showText(*text);
}

std::optional<QString> fomMain::convertText(ConvertMode mode) {
    // A live run leaves the controls enabled: disabling them would end a drag and move the focus.
    const bool command = mode == ConvertMode::Command;
    if (!conversionAllowed(command) || ConvertFlg) return std::nullopt;
    ConvertFlg = true;
    CancelFlg = false;
    if (command) setControlsEnabled(false);
    controlsToSettings();
    std::optional<QString> text = runConversion(command);
    if (command) {
        cmdWrite->setText(QStringLiteral("変換"));
        setControlsEnabled(true);
    }
    ConvertFlg = false;
    return text;
}

bool fomMain::conversionAllowed(bool report) {
    const Status r = session().check();
    if (!r && report) m_msg.show(r.message());
    return r.ok();
}

std::optional<QString> fomMain::runConversion(bool report) {
    engine::RunHooks hooks;
    if (report) {
        hooks.progress = [this](int percent) {
            cmdWrite->setText(QString::number(percent) + QStringLiteral(" ％"));
        };
    }
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    unsigned cells = 0;
    hooks.shouldStop = [&] {
        // Reading the clock costs as much as a small cell: look at it every few cells only.
        if (++cells % kCellsPerClockCheck == 0 && sinceEvents.elapsed() >= kEventIntervalMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (!CancelFlg) return false;
        CancelFlg = false;
        return true;
    };
    // Held here: events run during the run, and the view must outlive a picture replaced meanwhile.
    const QImage picture = picBord->picture();
    // The area becomes the work picture before the run, whether or not the run finishes.
    if (std::optional<QImage> work = platform::pictureArea(picture, selection())) picData = *work;
    // The text's bytes and its decoded copy are allocated by size: a failure is the memory
    // message, and the window and its text view stay as they were.
    try {
        const Outcome<command::RunText> out = session().run(
            platform::pixelView(picture), selection(), hooks, &m_cells, picture.cacheKey());
        if (!out) {
            if (report) m_msg.show(out.message());
            return std::nullopt;
        }
        if (!*out) return std::nullopt; // stopped: the text view keeps its text
        keepFinishedRun(picture.cacheKey());
        return engine::fromCodePage(**out);
    } catch (const std::bad_alloc&) {
        if (report) m_msg.show(msg::textTooLong());
        return std::nullopt;
    }
}

void fomMain::keepFinishedRun(qint64 content) {
    engine::RunParams p = session().currentParams();
    // The colours depend on the grid alone: a tone run over the same cells gives them.
    p.mode = engine::ConvertMode::Tone;
    p.shapes = nullptr;
    const engine::AreaSelection area = selection();
    const auto sameGrid = [&](const FinishedRun& f) {
        return f.content == content && f.area == area && f.params.textWidth == p.textWidth &&
               f.params.zenFlg == p.zenFlg;
    };
    if (m_finished && sameGrid(*m_finished)) {
        m_finished->params = p;
        return;
    }
    m_finished = FinishedRun{picData, content, area, p, std::nullopt};
}

engine::CellColors fomMain::convertedColors() {
    if (!m_finished) return {};
    if (!m_finished->colors) {
        engine::CellColors colors;
        if (!engine::convertText(platform::pixelView(m_finished->picture), m_finished->params, {},
                                 &colors))
            return {};
        m_finished->colors = std::move(colors);
    }
    return *m_finished->colors;
}

void fomMain::toneAutoCommand() {
    BusyPointer busy(this);
    setControlsEnabled(false);
    // A bad width text stops the session's settings copy after the slider and flags; the scan
    // goes on with those.
    const Outcome<command::TonePositions> pos =
        session().toneAuto(platform::pixelView(picBord->picture()), selection());
    if (pos)
        command::moveButtons(picSlider->model(), *pos);
    else
        m_msg.show(pos.message());
    picSlider->showRange();
    setControlsEnabled(true);
}

} // namespace zumbrel::mainwindow
