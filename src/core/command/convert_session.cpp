/*
 * Drives the convert command over a copy of the main window's controls and the slider and settings
 * record passed at construction. Each conversion first runs check on the controls and then
 * copySettings, which writes them into the settings. params builds the run parameters from the
 * settings and a tone range, taken from m_fixedRange when it is set and from the slider otherwise.
 * run converts the whole area in one call. convertStream instead hands back a TextRun that passes
 * lines to a sink, and can choose the tone range itself during the run, storing the positions it
 * picks in the settings.
 */
#include "command/convert_session.h"

#include "engine/code_page.h"
#include "engine/tone_scan.h"
#include "messages/messages.h"
#include "settings/settings.h"

#include <utility>

namespace zumbrel::command {

using engine::AreaSelection;
using engine::PixelView;

Outcome<QString> sortPaletteByTone(const QString& buf, bool zflg,
                                   const engine::DarknessMeter& darkness) {
    if (zflg) return engine::sortByDarkness(engine::zenUnits(buf), darkness);
    const QString wide = engine::firstFullWidth(buf);
    // A half-width palette holding a full-width character is refused rather than sorted;
    // full-width palettes are split into their units and sorted as given.
    if (!wide.isEmpty()) return msg::sortFullWidth(wide);
    return engine::sortByDarkness(engine::characters(buf), darkness);
}

bool restoreSlider(SliderModel& slider, const settings::Settings& s) {
    slider.resetRange();
    // The range is reset first, so settings with a negative Low (no stored positions) leave the
    // slider at its reset range; Low is moved before High.
    if (s.Low < 0) return false;
    slider.moveTo(SliderModel::LowBtn, s.Low);
    slider.moveTo(SliderModel::HighBtn, s.High);
    return true;
}

ConvertSession::ConvertSession(ConvertControls controls, SliderModel& slider, settings::Settings& s)
    : m_controls(std::move(controls)), m_slider(slider), m_settings(s) {}

Outcome<QString> ConvertSession::sortPalette(bool zenkaku, const engine::DarknessMeter& darkness) {
    QString& palette = zenkaku ? m_controls.zenTable : m_controls.textTable;
    Outcome<QString> sorted = sortPaletteByTone(palette, zenkaku, darkness);
    // Only the controls' palette changes; the settings record takes the sorted palette at the next
    // copySettings.
    if (sorted) palette = *sorted;
    return sorted;
}

TonePositions ConvertSession::positionsFor(engine::ToneScan scan) const {
    return autoTonePositions(scan, m_slider.width(), m_slider.buttonWidth(SliderModel::LowBtn),
                             m_slider.buttonWidth(SliderModel::HighBtn));
}

Outcome<TonePositions> ConvertSession::toneAuto(const PixelView& picture,
                                                const AreaSelection& area) {
    // Copied first, so the channel flags and width in the settings below come from the controls.
    copySettings();
    settings::Settings& s = m_settings;
    TonePositions pos{};
    if (picture.isNull()) {
        pos = autoToneWithoutPicture(m_slider.width());
    } else {
        const std::optional<QRect> r = engine::areaRect(area, picture.W, picture.H);
        if (!r) return msg::areaOutOfRange();
        // With no channel ticked, the scan uses all three, and the flags are written back into the
        // settings as ticked.
        if (!s.Red && !s.Green && !s.Blue) s.Red = s.Green = s.Blue = true;
        pos = positionsFor(engine::scanToneLevels(picture.area(*r), {s.Red, s.Green, s.Blue}));
    }
    // The positions go into the settings only; the slider itself is not moved here.
    s.Low = pos.Low;
    s.High = pos.High;
    return pos;
}

Status ConvertSession::check() const {
    return checkControls(m_controls);
}

bool ConvertSession::copySettings() {
    return settingsFromControls(m_controls, m_slider, m_settings);
}

ToneRange ConvertSession::toneRange() const {
    if (m_fixedRange) return fixToneRange(m_fixedRange->lo, m_fixedRange->hi);
    return sliderToneRange(m_slider);
}

engine::RunParams ConvertSession::params() const {
    const ToneRange range = toneRange();
    engine::RunParams p = runParams(m_settings, range.lo, range.hi);
    // Glyph shapes are chosen only outside Tone mode and when a glyph source is set; the palette
    // is passed as code-page bytes.
    if (m_controls.mode != engine::ConvertMode::Tone && m_glyphs) {
        p.mode = m_controls.mode;
        const QString& palette = p.zenFlg ? p.zenTable : p.textTable;
        p.shapes = m_glyphs->choiceFor(m_settings.FontName, p.zenFlg, engine::toCodePage(palette));
    }
    return p;
}

Outcome<RunText> ConvertSession::run(const PixelView& picture, const AreaSelection& area,
                                     const engine::RunHooks& hooks, engine::CellCache* cache,
                                     qint64 content) const {
    // No picture gives an empty text, not an error.
    if (picture.isNull()) return RunText(QByteArray());
    const std::optional<QRect> r = engine::areaRect(area, picture.W, picture.H);
    if (!r) return msg::areaOutOfRange();
    const engine::RunParams p = params();
    // Refused before the run: a text that long could not be held, let alone shown.
    if (engine::textSize(r->width(), r->height(), p) > engine::kTextSizeLimit)
        return msg::textTooLong();
    // The run reads the area in place: a photograph is not copied.
    if (cache) return cache->convert(picture.area(*r), content, p, hooks);
    return engine::convertText(picture.area(*r), p, hooks);
}

Outcome<RunText> ConvertSession::convert(const PixelView& picture, const AreaSelection& area,
                                         const engine::RunHooks& hooks) {
    // Checked before copying, so controls that fail leave the settings record untouched.
    if (Status ok = check(); !ok) return ok.message();
    copySettings();
    return run(picture, area, hooks);
}

Outcome<StreamedRun> ConvertSession::convertStream(int width, int height, const AreaSelection& area,
                                                   bool autoTone, engine::TextRun::LineSink lines) {
    const std::optional<QRect> r = engine::areaRect(area, width, height);
    // With autoTone an area outside the picture is reported before any control check; without it,
    // a failing control's message comes first.
    if (autoTone && !r) return msg::areaOutOfRange();
    if (Status ok = check(); !ok) return ok.message();
    copySettings();
    if (!r) return msg::areaOutOfRange();
    engine::RunParams p = params();
    engine::TextRun::ToneChoice tone;
    if (autoTone) {
        p.lo = 0, p.hi = 255; // the text's length does not depend on the range
        // Called by the run with the scanned levels. It stores the chosen positions and returns
        // the range a moved copy of the slider gives, leaving the real slider where it is. The
        // lambda captures this, so the session must outlive the returned TextRun.
        tone = [this](int m0, int m1) {
            const TonePositions pos = positionsFor({m0, m1});
            m_settings.Low = pos.Low;
            m_settings.High = pos.High;
            // The range the buttons give once moved there, as the convert command would read it.
            SliderModel moved = m_slider;
            moveButtons(moved, pos);
            const ToneRange range = sliderToneRange(moved);
            return std::pair(range.lo, range.hi);
        };
    }
    if (engine::textSize(r->width(), r->height(), p) > engine::kTextSizeLimit)
        return msg::textTooLong();
    // The streamed run gets empty hooks; the line sink and the tone choice move into the TextRun.
    return StreamedRun{*r, std::make_unique<engine::TextRun>(r->width(), r->height(), p,
                                                             engine::RunHooks{}, std::move(lines),
                                                             std::move(tone))};
}

} // namespace zumbrel::command
