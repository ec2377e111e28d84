// fomMain: the calls into the conversion engine.
#include "engine/rounding.h"
#include "mainwindow/area_model.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/tone_slider.h"
#include "settings/settings.h"

#include <cstdlib>

namespace zumbrel::mainwindow {

std::optional<QRect> fomMain::selectedRect() const {
    const AreaModel& a = picBord->area();
    const int sw = picBord->picture().width(), sh = picBord->picture().height();
    int x = 0, y = 0, w = sw, h = sh;
    if (a.AreaFlg) {
        x = std::min(a.AreaX1, a.AreaX2);
        y = std::min(a.AreaY1, a.AreaY2);
        w = std::abs(a.AreaX2 - a.AreaX1);
        h = std::abs(a.AreaY2 - a.AreaY1);
        // Clipping example on a 40-wide picture: AreaX1 = 50 and AreaX2 = -10 give x = -10 and w =
        // 60; the left cut makes x = 0 and w = 50, and the right cut makes w = 40.
        if (x < 0) w += x, x = 0;
        if (y < 0) h += y, y = 0;
        if (x + w > sw) w = sw - x;
        if (y + h > sh) h = sh - y;
    }
    // Areas clipped to nothing are refused: equal corners give w = 0, and an area starting at x =
    // 50 on that picture gets w = -10. An empty picture is refused too.
    if (x > sw || y > sh || w > sw || h > sh || w < 1 || h < 1) return std::nullopt;
    return QRect(x, y, w, h);
}

std::optional<fomMain::CheckFailure> fomMain::checkControls() const {
    return std::nullopt;
}

std::optional<QByteArray> fomMain::convertBlock(const engine::PixelBlock& block, ToneRange,
                                                const std::function<void(int)>& progress,
                                                const std::function<bool()>& shouldStop) const {
    for (int y = 0; y < block.H; ++y) {
        progress(y * 100 / block.H);
        if (shouldStop()) return std::nullopt;
    }
    return QByteArray();
}

void fomMain::toneAutoScan(const engine::PixelBlock&) {}

void fomMain::toneAutoNoPicture() {
    settings::Settings& s = m_state.settings;
    s.Low = 0;
    // Without a picture the range spans the slider: Low sits at 0 and High at its last position,
    // width minus one, passed through round16.
    s.High = engine::round16(picSlider->model().width() - 1);
}

} // namespace zumbrel::mainwindow
