/*
 * Runs the convert command and the automatic tone range on a picture without a window. AreaCopy
 * turns the area selection into the work picture that both functions start from. An out-of-range
 * area ends either function with the areaOutOfRange message before anything else changes.
 * convertPicture refuses a text larger than kTextSizeLimit; otherwise it keeps the work picture in
 * its outcome and converts a pixel view of it with TextConvert. ToneAuto scans the work picture's
 * tone levels, or takes the no-picture positions for a null picture, then writes Low and High into
 * the settings and moves the slider buttons to match.
 */
#include "platform/convert_command.h"

#include "command/convert_check.h"
#include "command/messages.h"
#include "command/tone_fit.h"
#include "engine/rounding.h"
#include "engine/tone_scan.h"
#include "platform/surface.h"
#include "settings/settings.h"

namespace zumbrel::platform {

using namespace engine;
using namespace command;

std::optional<QImage> AreaCopy(const QImage& picture, const AreaSelection& area) {
    const std::optional<QRect> r = AreaRect(area, picture.width(), picture.height());
    if (!r) return std::nullopt;
    if (*r == picture.rect()) return picture;
    return platform::copyRect(picture, *r);
}

ConvertOutcome convertPicture(const QImage& picture, const AreaSelection& area,
                              const settings::Settings& s, command::ToneRange range,
                              const RunHooks& hooks) {
    ConvertOutcome out;
    if (picture.isNull()) {
        out.text = QByteArray();
        return out;
    }
    std::optional<QImage> work = AreaCopy(picture, area);
    if (!work) {
        out.message = command::msg::areaOutOfRange;
        return out;
    }
    // The block below views out.picData, not work, so the pixels it reads belong to the image the
    // outcome keeps.
    out.picData = *work;
    const RunParams params = runParams(s, range.lo, range.hi);
    // Refused before the run: a text that long could not be held, let alone shown.
    if (textSize(work->width(), work->height(), params) > kTextSizeLimit) {
        out.message = command::msg::convertOutOfMemory;
        return out;
    }
    // The run reads the work picture in place: a photograph is not copied once more.
    const PixelBlock block = platform::pixelView(out.picData);
    out.text = TextConvert(block, params, hooks);
    return out;
}

QString ToneAuto(const QImage& picture, const AreaSelection& area, settings::Settings& s,
                 SliderModel& slider) {
    const double SW = slider.width();
    TonePositions pos{};
    if (picture.isNull()) {
        pos = ToneAutoNoPicture(SW);
    } else {
        std::optional<QImage> work = AreaCopy(picture, area);
        if (!work) return command::msg::areaOutOfRange;
        if (!s.Red && !s.Green && !s.Blue) s.Red = s.Green = s.Blue = true;
        const ToneScan scan = scanToneLevels(platform::pixelView(*work), {s.Red, s.Green, s.Blue});
        work.reset(); // the work picture is cleared after the scan
        pos = ToneAutoPositions(scan, SW, slider.buttonWidth(SliderModel::LowBtn),
                                slider.buttonWidth(SliderModel::HighBtn));
    }
    s.Low = pos.Low;
    s.High = pos.High;
    moveButtons(slider, pos);
    return {};
}

} // namespace zumbrel::platform
