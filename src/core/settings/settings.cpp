/*
 * Reads and writes the program's settings file. iniBytes renders a Settings value as CR LF lines
 * in three sections, [Settings], [MainWindow] and [TextWindow], through engine::toCodePage.
 * iniApply splits bytes back into lines and hands each line to a key table chosen by the section
 * it sits in. readSettingsFile resets the fields to their defaults before applying the file, so a
 * key that is absent or cannot be converted keeps its default value.
 */
#include "settings/settings.h"

#include "engine/code_page.h"
#include "engine/palette.h"
#include "io/atomic_file.h"
#include "io/small_file.h"

#include <optional>

namespace zumbrel::settings {

// Fills both default groups; readSettingsFile assigns a fresh Settings() to discard the values of
// a file it rejects.
Settings::Settings() {
    setDefaults(*this);
    setDefaultFont(*this);
}

// Leaves the font fields to setDefaultFont, so the two groups can be reset separately.
void setDefaults(Settings& s) {
    s.TextWidth = 70;
    s.TextTable = QString::fromUtf16(engine::kDefaultTextTable);
    s.ZenTable = QString::fromUtf16(engine::kDefaultZenTable);
    s.RvFlg = false;
    s.ZenFlg = false;
    s.Low = -1;
    s.High = -1;
    s.Red = true;
    s.Green = true;
    s.Blue = true;
}

void setDefaultFont(Settings& s) {
    s.FontName = QString::fromUtf16(kDefaultFontName);
    s.FontSize = 9;
    s.ForeColor = kButtonText;
    s.BackColor = kWindowBackground;
}

namespace {

QString flagText(bool f) {
    return f ? QStringLiteral("True") : QStringLiteral("False");
}

// Writes Top, Left, Width, Height, State in that order; applyPlacementLine matches lines by key,
// so reading does not depend on this order.
void appendPlacement(QString& out, const Placement& p) {
    out += QStringLiteral("Top=%1\r\nLeft=%2\r\nWidth=%3\r\nHeight=%4\r\nState=%5\r\n")
               .arg(p.Top)
               .arg(p.Left)
               .arg(p.Width)
               .arg(p.Height)
               .arg(p.State);
}

// Rejects anything outside 16 bits, so "40000" gives nullopt and assign leaves the field
// unchanged.
std::optional<qint16> toInt16(const QString& v) {
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    if (!ok || n < -32768 || n > 32767) return std::nullopt;
    return qint16(n);
}

std::optional<qint32> toInt32(const QString& v) {
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return qint32(n);
}

// Accepts True/False in any case, or a 16-bit number: "1" and "-1" give true, "0" gives false, and
// "yes" gives nullopt.
std::optional<bool> toFlag(const QString& v) {
    if (v.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    if (v.compare(u"False", Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    if (!ok || n < -32768 || n > 32767) return std::nullopt;
    return n != 0;
}

// A value that cannot be converted leaves the field as it was.
template <typename T, typename F> void assign(T& field, const QString& v, F convert) {
    if (auto r = convert(v)) field = *r;
}

// A case-insensitive prefix test, so "textwidth=80" matches "TextWidth=". The length check rejects
// lines shorter than the key before comparing.
bool keyMatches(const QString& line, QStringView key) {
    return line.size() >= key.size() &&
           QStringView(line).left(key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

// The first key whose prefix matches gets the rest of the line. TextTable, ZenTable and FontName
// take that rest verbatim, untrimmed. The result says whether any key matched; iniApply ignores
// it, so unknown lines are skipped silently.
bool applySettingsLine(const QString& line, Settings& target) {
    struct Key {
        QStringView name;
        void (*apply)(Settings&, const QString&);
    };
    static const Key keys[] = {
        {u"TextWidth=", [](Settings& s, const QString& v) { assign(s.TextWidth, v, toInt16); }},
        {u"RvFlg=", [](Settings& s, const QString& v) { assign(s.RvFlg, v, toFlag); }},
        {u"ZenFlg=", [](Settings& s, const QString& v) { assign(s.ZenFlg, v, toFlag); }},
        {u"TextTable=", [](Settings& s, const QString& v) { s.TextTable = v; }},
        {u"ZenTable=", [](Settings& s, const QString& v) { s.ZenTable = v; }},
        {u"Low=", [](Settings& s, const QString& v) { assign(s.Low, v, toInt16); }},
        {u"High=", [](Settings& s, const QString& v) { assign(s.High, v, toInt16); }},
        {u"Red=", [](Settings& s, const QString& v) { assign(s.Red, v, toFlag); }},
        {u"Green=", [](Settings& s, const QString& v) { assign(s.Green, v, toFlag); }},
        {u"Blue=", [](Settings& s, const QString& v) { assign(s.Blue, v, toFlag); }},
        {u"FontName=", [](Settings& s, const QString& v) { s.FontName = v; }},
        {u"FontSize=", [](Settings& s, const QString& v) { assign(s.FontSize, v, toInt16); }},
        {u"ForeColor=", [](Settings& s, const QString& v) { assign(s.ForeColor, v, toInt32); }},
        {u"BackColor=", [](Settings& s, const QString& v) { assign(s.BackColor, v, toInt32); }},
    };
    for (const Key& k : keys) {
        if (keyMatches(line, k.name)) {
            k.apply(target, line.mid(k.name.size()));
            return true;
        }
    }
    return false;
}

// A pointer to a member lets one assign call serve all five qint16 fields.
void applyPlacementLine(const QString& line, Placement& p) {
    struct Key {
        QStringView name;
        qint16 Placement::*field;
    };
    static const Key keys[] = {{u"Top=", &Placement::Top},
                               {u"Left=", &Placement::Left},
                               {u"Height=", &Placement::Height},
                               {u"Width=", &Placement::Width},
                               {u"State=", &Placement::State}};
    for (const Key& k : keys) {
        if (keyMatches(line, k.name)) {
            assign(p.*k.field, line.mid(k.name.size()), toInt16);
            return;
        }
    }
}

} // namespace

// Always emits 29 lines: the header and 14 keys, then a blank line, a header and 5 placement lines
// for each window (15 + 7 + 7).
QByteArray iniBytes(const Settings& s) {
    QString t;
    t += QStringLiteral("[Settings]\r\n");
    t += QStringLiteral("TextWidth=%1\r\n").arg(s.TextWidth);
    t += QStringLiteral("RvFlg=") + flagText(s.RvFlg) + QStringLiteral("\r\n");
    t += QStringLiteral("ZenFlg=") + flagText(s.ZenFlg) + QStringLiteral("\r\n");
    t += QStringLiteral("TextTable=") + s.TextTable + QStringLiteral("\r\n");
    t += QStringLiteral("ZenTable=") + s.ZenTable + QStringLiteral("\r\n");
    t += QStringLiteral("Low=%1\r\nHigh=%2\r\n").arg(s.Low).arg(s.High);
    t += QStringLiteral("Red=") + flagText(s.Red) + QStringLiteral("\r\n");
    t += QStringLiteral("Green=") + flagText(s.Green) + QStringLiteral("\r\n");
    t += QStringLiteral("Blue=") + flagText(s.Blue) + QStringLiteral("\r\n");
    t += QStringLiteral("FontName=") + s.FontName + QStringLiteral("\r\n");
    t += QStringLiteral("FontSize=%1\r\n").arg(s.FontSize);
    t += QStringLiteral("ForeColor=%1\r\nBackColor=%2\r\n").arg(s.ForeColor).arg(s.BackColor);
    t += QStringLiteral("\r\n[MainWindow]\r\n");
    appendPlacement(t, s.MainWindow);
    t += QStringLiteral("\r\n[TextWindow]\r\n");
    appendPlacement(t, s.TextWindow);
    return engine::toCodePage(t);
}

// Section headers must match exactly, including case, unlike keys. An unknown header switches to
// None until the next known one, and lines before the first header are ignored. A file that
// separates lines with LF alone has no CR LF, so nothing in it is applied.
void iniApply(const QByteArray& bytes, Settings& s) {
    enum class Section { None, Settings, MainWindow, TextWindow } section = Section::None;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf("\r\n", pos);
        if (end < 0) break; // bytes after the last CR LF are never looked at
        const QString line = engine::fromCodePage(QByteArrayView(bytes).sliced(pos, end - pos));
        // Steps past the two-byte CR LF so the next search starts on the following line.
        pos = end + 2;
        if (line.startsWith(u'[')) {
            if (line == u"[Settings]")
                section = Section::Settings;
            else if (line == u"[MainWindow]")
                section = Section::MainWindow;
            else if (line == u"[TextWindow]")
                section = Section::TextWindow;
            else
                section = Section::None;
            continue;
        }
        switch (section) {
        case Section::Settings:
            applySettingsLine(line, s);
            break;
        case Section::MainWindow:
            applyPlacementLine(line, s.MainWindow);
            break;
        case Section::TextWindow:
            applyPlacementLine(line, s.TextWindow);
            break;
        case Section::None:
            break;
        }
    }
}

IniStatus readSettingsFile(const QString& path, Settings& s) {
    setDefaults(s);
    setDefaultFont(s);
    // Zero stays in place when the file has no Width line for that window, whereas other placement
    // fields are not reset here.
    s.MainWindow.Width = 0;
    s.TextWindow.Width = 0;
    // A settings file is a few hundred bytes.
    const io::SmallFile file = io::readSmallFile(path, kMaxIniSize);
    // Missing is kept apart from Unusable, so a caller can tell a first run from a bad file.
    if (file.status == io::SmallFile::Missing) return IniStatus::Missing;
    if (file.status != io::SmallFile::Read) return IniStatus::Unusable;
    iniApply(file.bytes, s);
    // A palette longer than its box takes is no palette this program wrote.
    if (s.TextTable.size() > kMaxPaletteLength || s.ZenTable.size() > kMaxPaletteLength) {
        // Discards everything read, including the two zero Widths set above, in favour of a
        // freshly constructed Settings.
        s = Settings();
        return IniStatus::Unusable;
    }
    return IniStatus::Read;
}

bool writeSettingsFile(const QString& path, const Settings& s) {
    // A portable install in a folder that became read-only still keeps its settings.
    return io::writeFileAtomically(path, iniBytes(s), io::ReadOnlyFolder::WriteInPlace);
}

} // namespace zumbrel::settings
