// The convert command and the automatic tone range over a loaded picture, without a window:
// the main window and zumbrel-convert both run these.
#pragma once

#include "engine/area_rect.h"
#include "engine/text_convert.h"
#include "engine/tone_scan.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace zumbrel::settings {
struct Settings;
}
namespace zumbrel::command {
class SliderModel;
struct ToneRange;
} // namespace zumbrel::command

namespace zumbrel::platform {

// The area of the picture as a work picture; nullopt when the area is out of range. The whole
// picture is shared, not copied.
std::optional<QImage> AreaCopy(const QImage& picture, const engine::AreaSelection& area);

struct ConvertOutcome {
    // The converted text; empty without a picture; nullopt when refused or stopped.
    std::optional<QByteArray> text;
    QString message; // for a plain box when refused
    QImage picData;  // the area the run read
};

// The run of the convert command after its check and the settings copy.
ConvertOutcome convertPicture(const QImage& picture, const engine::AreaSelection& area,
                              const settings::Settings& s, command::ToneRange range,
                              const engine::RunHooks& hooks = {});

// ToneAuto and the button moves that follow it: writes Low and High (and, when no channel is
// on, the channel flags) into s and moves the buttons. Returns the message for a plain box, or ""
// when there is none; then nothing moves.
QString ToneAuto(const QImage& picture, const engine::AreaSelection& area, settings::Settings& s,
                 command::SliderModel& slider);

} // namespace zumbrel::platform
