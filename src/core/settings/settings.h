// The Settings record, its defaults, and the Zumbrel.ini reader and writer.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumbrel::settings {

// System colour references (0x80000000 + the colour's number), resolved when drawn.
constexpr qint32 kWindowBackground = qint32(0x80000005u);
constexpr qint32 kButtonFace = qint32(0x8000000Fu);
constexpr qint32 kButtonShadow = qint32(0x80000010u);
constexpr qint32 kButtonText = qint32(0x80000012u);
constexpr qint32 kButtonHighlight = qint32(0x80000014u);
// As a colour of the text view, the button face code stands for the converted picture.
constexpr qint32 PictureColor = kButtonFace;

inline constexpr char16_t kDefaultFontName[] = u"ＭＳ ゴシック";

// A window's outer rectangle (twips) and state; Width <= 0 means no placement is saved.
struct Placement {
    qint16 Top = 0;
    qint16 Left = 0;
    qint16 Width = 0;
    qint16 Height = 0;
    qint16 State = 0; // 0 normal, 1 minimised, 2 maximised
    bool operator==(const Placement&) const = default;
};

struct Settings {
    qint16 TextWidth = 70;
    bool RvFlg = false;
    bool ZenFlg = false;
    QString TextTable;
    QString ZenTable;
    qint16 Low = -1;
    qint16 High = -1;
    bool Red = true;
    bool Green = true;
    bool Blue = true;
    QString FontName;
    qint16 FontSize = 9;
    qint32 ForeColor = kButtonText;
    qint32 BackColor = kWindowBackground;
    Placement MainWindow;
    Placement TextWindow;
    bool operator==(const Settings&) const = default;

    Settings(); // the defaults of setDefaults and setDefaultFont
};

// The one record of the process and the paths that live only while the program runs.
struct AppState {
    Settings settings;
    QString IniPath;
    QString PicturePath;
    QString TextPath;
};

void setDefaults(Settings& s);
void setDefaultFont(Settings& s);

// The file's exact bytes for a record: 29 CR LF lines in code page 932.
QByteArray iniBytes(const Settings& s);
// Applies a file's bytes to a record already holding the defaults.
void iniApply(const QByteArray& bytes, Settings& s);

enum class IniStatus {
    Read,
    Missing,  // no file: the defaults, silently
    Unusable, // something that is not a readable regular file of at most 16 MB, or one holding a
              // palette longer than kMaxPaletteLength: left as it is, the user told, and not
              // written at the close either
};
constexpr qint64 kMaxIniSize = 16 * 1024 * 1024;
// The most characters a palette holds, as its box takes them.
constexpr qsizetype kMaxPaletteLength = 256;

// Resets to the defaults, then applies the file at path if it can be read.
IniStatus readSettingsFile(const QString& path, Settings& s);
// Replaces the file at path atomically, or in place when its folder takes no new file; returns
// false (old file untouched) on failure.
bool writeSettingsFile(const QString& path, const Settings& s);

} // namespace zumbrel::settings
