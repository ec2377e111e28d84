#include "mainwindow/live_convert.h"

#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "mainwindow/tone_slider.h"
#include "settings/live_setting.h"
#include "settings/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace zumbrel::mainwindow {
namespace {
// While the convert command runs, a due live run waits this long and looks again.
constexpr int kBusyRetryMs = 50;
// While the view still renders the last text, a due run looks again this often.
constexpr int kRenderWaitMs = 1;
} // namespace

LiveConvert::LiveConvert(fomMain& window)
    : QObject(&window), m_window(window),
      m_path(settings::liveSettingPath(window.m_state.IniPath)) {
    window.mnuEdit->addSeparator();
    m_action = window.mnuEdit->addAction(QStringLiteral("自動変換(&L)"));
    m_action->setObjectName(QStringLiteral("mnuEditLive"));
    m_action->setCheckable(true);
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_action->setChecked(settings::readLiveSetting(m_path));
    connect(m_action, &QAction::toggled, this, &LiveConvert::switched);
    // The mode lives in the same file: the settings file keeps its fixed lines.
    window.cboMode->setCurrentIndex(int(settings::readConvertMode(m_path)));
    connect(window.cboMode, &QComboBox::currentIndexChanged, this, [this] {
        save();
        request();
    });

    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &LiveConvert::run);
    for (QLineEdit* e : {window.txtWidth, window.txtTxtTbl, window.txtTxtZenTbl})
        connect(e, &QLineEdit::textChanged, this, &LiveConvert::request);
    for (QCheckBox* b :
         {window.chkReverce, window.chkZenkaku, window.chkRed, window.chkGreen, window.chkBlue})
        connect(b, &QCheckBox::toggled, this, &LiveConvert::request);
    connect(window.picSlider, &ToneSlider::viewed, this, &LiveConvert::requestToneChange);
    connect(window.picBord, &PictureFrame::areaChanged, this, &LiveConvert::request);
}

bool LiveConvert::pending() const {
    return m_running || m_due.isActive() || viewRendering();
}

bool LiveConvert::viewRendering() const {
    return m_window.m_textView && m_window.m_textView->rendering();
}

void LiveConvert::save() {
    // Preferences: a failed write is not worth a box.
    settings::writeLiveSetting(m_path, isOn(), m_window.controls().mode);
}

bool LiveConvert::isOn() const {
    return m_action->isChecked();
}

void LiveConvert::switched(bool on) {
    save();
    if (on) {
        request();
    } else {
        m_due.stop();
        if (m_running) m_window.CancelFlg = true;
    }
}

void LiveConvert::request() {
    requestRun(true);
}

void LiveConvert::requestToneChange() {
    requestRun(false);
}

void LiveConvert::requestRun(bool stopRunning) {
    if (!isOn()) return;
    if (m_running) {
        m_stale = true;
        if (stopRunning) {
            m_dropped = true;
            m_window.CancelFlg = true; // its text would be dropped: stop at the next cell
        }
        return;
    }
    if (!m_due.isActive()) m_due.start(0);
}

void LiveConvert::run() {
    fomMain& w = m_window;
    if (!isOn() || w.m_closed || !w.picBord->hasPicture()) return;
    if (w.ConvertFlg) {
        m_due.start(kBusyRetryMs); // the convert command's run: its controls are disabled
        return;
    }
    if (viewRendering()) {
        // The view shows each text whole before the next run: a drag is followed, not outrun.
        m_due.start(kRenderWaitMs);
        return;
    }
    m_running = true;
    m_stale = false;
    m_dropped = false;
    const std::optional<QString> text = w.convertText(fomMain::ConvertMode::Live);
    m_running = false;
    if (text && !m_dropped && isOn() && !w.m_closed && w.m_textView)
        w.m_textView->showTextInPlace(*text);
    if (m_stale) m_due.start(0);
}

} // namespace zumbrel::mainwindow
