// The convert command's check of the main window's controls, and reading the width text.
#pragma once

#include "engine/outcome.h"
#include "engine/text_convert.h"

#include <QString>

#include <optional>

namespace zumbrel::settings {
struct Settings;
}
namespace zumbrel::command {

class SliderModel;

// The width text as a number: optional blanks around it, an optional sign, decimal digits with
// an optional decimal point, an optional exponent ("1e3"); full-width digits count as digits.
// nullopt when the text is not a number in that notation.
std::optional<double> widthNumber(const QString& text);

// The width text read as a 16-bit integer, halves to even, as the settings copy reads it;
// nullopt when it is not a number or does not fit.
std::optional<qint16> widthValue(const QString& text);

struct ConvertControls {
    QString widthText;
    bool zenkaku = false;
    QString textTable;
    QString zenTable;
    bool red = true, green = true, blue = true;
    bool reverse = false;                                 // chkReverce; not checked, only copied
    engine::ConvertMode mode = engine::ConvertMode::Tone; // kept beside the settings file
};

// The checks in order; the first that fails gives its message.
Status checkControls(const ConvertControls& c);

// The settings copy from the controls: the buttons' rounded positions, the flags, the width, the
// palettes, the channels, in that order. False when the width text is not a 16-bit number: the
// copy stops there, the fields before it updated and the others as they were.
bool settingsFromControls(const ConvertControls& c, const command::SliderModel& slider,
                          settings::Settings& s);

// Run parameters from the settings record and a tone range.
engine::RunParams runParams(const settings::Settings& s, int lo, int hi);

} // namespace zumbrel::command
