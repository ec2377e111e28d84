// The convert command without a window: the palette sort, the automatic tone range, the check,
// the settings copy, the tone range and the run, each as the main window takes it. The main
// window and zumbrel-convert both drive a session; it shows nothing, it returns texts or messages.
#pragma once

#include "command/convert_check.h"
#include "command/slider_model.h"
#include "command/tone_fit.h"
#include "engine/area_rect.h"
#include "engine/glyph_shapes.h"
#include "engine/outcome.h"
#include "engine/palette.h"
#include "engine/pixel_block.h"
#include "engine/text_convert.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace zumbrel::settings {
struct Settings;
}
namespace zumbrel::command {

// The darkness sort of a palette: a full-width palette by its units; a half-width palette that
// holds a full-width character is refused.
Outcome<QString> sortPaletteByTone(const QString& buf, bool zflg,
                                   const engine::DarknessMeter& darkness);

// Start-up: the buttons go to the ends, then to the saved positions if there are any. True when
// they went to saved positions.
bool restoreSlider(SliderModel& slider, const settings::Settings& s);

// A run's text as code-page bytes; nullopt when it was stopped.
using RunText = std::optional<QByteArray>;

// A run to be fed a picture's rows as they are decoded: the rows and columns of area only.
struct StreamedRun {
    QRect area;
    std::unique_ptr<engine::TextRun> run;
};

class ConvertSession {
public:
    // The controls as the window shows them; the slider and the settings are the caller's.
    ConvertSession(ConvertControls controls, SliderModel& slider, settings::Settings& s);

    const ConvertControls& controls() const { return m_controls; }
    // A width settled once the picture's size is known (the tool's --height and --size).
    void setWidthText(const QString& text) { m_controls.widthText = text; }

    // Where trace and mixed runs get the glyph shapes of the view's font; without them every
    // run is tone. The shapes outlive the session.
    void setGlyphShapes(engine::GlyphShapes* shapes) { m_glyphs = shapes; }

    // Sorts the half- or full-width palette by darkness: the sorted palette, which the controls
    // then hold, or the refusal.
    Outcome<QString> sortPalette(bool zenkaku, const engine::DarknessMeter& darkness);

    // The automatic tone range over the area: copies the controls first (a width that stops the
    // copy leaves the fields after it), writes Low and High, and returns where the buttons go;
    // the caller moves them. Without a picture the range opens to the whole track.
    Outcome<TonePositions> toneAuto(const engine::PixelView& picture,
                                    const engine::AreaSelection& area);

    Status check() const;
    // The settings copy from the controls; false when the width text stopped it.
    bool copySettings();
    // A tone range given outright, in place of the slider's.
    void setToneRange(ToneRange range) { m_fixedRange = range; }
    ToneRange toneRange() const;
    // The run's inputs as the controls and settings now give them.
    engine::RunParams currentParams() const { return params(); }

    // The run after the check and the copy: the area's and the size's refusals, then the text of
    // the area. No picture gives the empty text. With a cache, content names the picture's pixels
    // and a run over the same cells only maps them again.
    Outcome<RunText> run(const engine::PixelView& picture, const engine::AreaSelection& area,
                         const engine::RunHooks& hooks = {}, engine::CellCache* cache = nullptr,
                         qint64 content = 0) const;
    // The whole command: check, copy, run.
    Outcome<RunText> convert(const engine::PixelView& picture, const engine::AreaSelection& area,
                             const engine::RunHooks& hooks = {});

    // The whole command over a picture that arrives row by row, decided once its size is known.
    // With autoTone the tone range comes from the rows as they pass, after the double-click's
    // own area refusal; the lines go to lines. The size refusal is msg::textTooLong().
    Outcome<StreamedRun> convertStream(int width, int height, const engine::AreaSelection& area,
                                       bool autoTone, engine::TextRun::LineSink lines);

private:
    engine::RunParams params() const;
    TonePositions positionsFor(engine::ToneScan scan) const;

    ConvertControls m_controls;
    SliderModel& m_slider;
    settings::Settings& m_settings;
    std::optional<ToneRange> m_fixedRange;
    engine::GlyphShapes* m_glyphs = nullptr;
};

} // namespace zumbrel::command
