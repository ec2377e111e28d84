#include "command/convert_check.h"

#include "command/slider_model.h"
#include "engine/palette.h"
#include "engine/rounding.h"
#include "messages/messages.h"
#include "settings/settings.h"

#include <QStringView>

#include <cmath>

namespace zumbrel::command {

using engine::firstFullWidth;
using engine::round16;
using engine::roundHalfEven;
using engine::unpairedHalfWidth;

namespace {

// A sign, digits with at most one point among them (one digit at least), then an exponent, all
// optional but the digits. Read by hand: a regular expression costs the tool a millisecond of
// compiling at every start.
bool isDecimalNotation(QStringView t) {
    qsizetype i = 0;
    // Past the end this yields NUL, which matches no digit, sign, point or exponent letter, so the
    // scanning lambdas need no bounds checks of their own.
    const auto at = [&] { return i < t.size() ? t[i].unicode() : u'\0'; };
    const auto skipSign = [&] { i += at() == u'+' || at() == u'-'; };
    const auto digits = [&] {
        const qsizetype from = i;
        while (at() >= u'0' && at() <= u'9')
            ++i;
        return i - from;
    };
    skipSign();
    // Digits before and after the point count together, so "5." and ".5" pass but a lone "." does
    // not.
    qsizetype mantissa = digits();
    if (at() == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (at() == u'e' || at() == u'E') {
        ++i;
        skipSign();
        // An exponent letter needs at least one digit after its optional sign: "1e" and "1e+" are
        // refused.
        if (digits() == 0) return false;
    }
    // Any leftover character refuses the whole text, so "12px" fails, and "inf" and "nan" fail
    // too, having no digits.
    return i == t.size();
}

} // namespace

std::optional<double> widthNumber(const QString& text) {
    // Compatibility folding turns full-width digits, signs and letters into ASCII ones.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (!isDecimalNotation(t)) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The notation alone does not bound the value: "1e400" passes the scan but overflows to
    // infinity here.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<qint16> widthValue(const QString& text) {
    const std::optional<double> v = widthNumber(text);
    if (!v) return std::nullopt;
    // Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4; "40000" is refused as out
    // of range.
    const double r = roundHalfEven(*v);
    if (r < -32768 || r > 32767) return std::nullopt;
    return qint16(r);
}

Status checkControls(const ConvertControls& c) {
    const std::optional<double> number = widthNumber(c.widthText);
    if (!number) return msg::widthInvalid();
    // The limits apply to the rounded count: "999.5" rounds to 1000 and is too large, while "0.4"
    // rounds to 0 and is too small.
    const double count = roundHalfEven(*number);
    if (count > 999) return msg::widthTooLarge();
    const QString& palette = c.zenkaku ? c.zenTable : c.textTable;
    // Full-width mode needs at least two columns, half-width mode at least one; a negative width
    // fails here too.
    if (count < (c.zenkaku ? 2 : 1)) return msg::widthTooSmall(c.zenkaku);
    if (palette.isEmpty()) return msg::paletteMissing(c.zenkaku);
    // Each mode checks only its own palette: in full-width mode the stray is what
    // unpairedHalfWidth reports, otherwise the first full-width character.
    const QString stray = c.zenkaku ? unpairedHalfWidth(palette) : firstFullWidth(palette);
    if (!stray.isEmpty()) return msg::paletteStrayCharacter(c.zenkaku, stray);
    if (!c.red && !c.green && !c.blue) return msg::noChannel();
    return done();
}

bool settingsFromControls(const ConvertControls& c, const command::SliderModel& slider,
                          settings::Settings& s) {
    using command::SliderModel;
    s.Low = round16(slider.left(SliderModel::LowBtn));
    s.High = round16(slider.left(SliderModel::HighBtn));
    s.RvFlg = c.reverse;
    s.ZenFlg = c.zenkaku;
    const std::optional<qint16> width = widthValue(c.widthText);
    if (!width) return false;
    s.TextWidth = *width;
    s.TextTable = c.textTable;
    s.ZenTable = c.zenTable;
    s.Red = c.red;
    s.Green = c.green;
    s.Blue = c.blue;
    return true;
}

engine::RunParams runParams(const settings::Settings& s, int lo, int hi) {
    engine::RunParams p;
    p.textWidth = s.TextWidth;
    p.zenFlg = s.ZenFlg;
    p.textTable = s.TextTable;
    p.zenTable = s.ZenTable;
    p.rvFlg = s.RvFlg;
    p.channels = {s.Red, s.Green, s.Blue};
    // The tone range comes from the caller, not from the stored Low and High button positions.
    p.lo = lo;
    p.hi = hi;
    return p;
}

} // namespace zumbrel::command
