// The command line of zumbrel-convert, as one options struct and its parser.
#pragma once

#include "engine/area_rect.h"
#include "engine/convert_mode.h"
#include "engine/outcome.h"
#include "engine/pixel_level.h"
#include "text/colored_text.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace zumbrel::cli {

enum class ColorWhen { Auto, Always, Never };
enum class OutputFormat { Text, Html };

struct ToneLevels {
    int lo = 0;
    int hi = 255;
};

// What the command line asks for. Unset optionals keep what the settings say.
// File names stay the bytes given: a name that is not valid text still names its file.
struct Options {
    QList<QByteArray> pictures; // "-": standard input
    QByteArray settingsFile;
    std::optional<QString> width; // a number from 1 to 999 in the notations the window takes
    std::optional<bool> zenkaku;
    std::optional<bool> reverse;
    std::optional<QString> palette;
    std::optional<QString> zenPalette;
    std::optional<engine::ChannelFlags> channels;
    std::optional<ToneLevels> tone;
    bool autoTone = false;
    engine::ConvertMode mode = engine::ConvertMode::Tone;
    std::optional<engine::AreaSelection> area;
    bool sortPalette = false;
    bool trim = false;
    std::optional<bool> utf8; // unset: UTF-8 to standard output in a UTF-8 locale, else Shift-JIS
    QByteArray output;
    QByteArray outputDir; // each picture's text as DIR/NAME.txt
    QByteArray render;    // a .bmp or .png file; with --output-dir only the form counts
    int jobs = 0;         // pictures converted at once; 0: one per core
    // --height or --size: the widest text of at most maxLines lines and maxColumns columns;
    // maxColumns 0 until the tool settles it (-w, the terminal's width or 999).
    int maxLines = 0;
    int maxColumns = 0;
    ColorWhen color = ColorWhen::Auto;
    OutputFormat format = OutputFormat::Text;
    // Settled by the tool before any picture: each character's colour is wanted (terminal escapes
    // or the page's runs), and the escapes' depth.
    bool colors = false;
    text::ColorDepth colorDepth = text::ColorDepth::Palette256;
    // --render draws in colour: --color always, or auto when the window's 色付き is on in the
    // settings beside the --settings file.
    bool renderColors = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. "--name VALUE", "--name=VALUE" and the short
// forms ("-w 80", "-w80", "-za", "-h") work; "--" ends the options, "-" alone is standard input.
// Values other than file names are read as local text. A refusal is a usage error that says
// what is allowed.
Outcome<Options> parseOptions(const QList<QByteArray>& args);

// What --help prints: the options as the parser knows them.
QByteArray usageText();

// Where a picture's text (or, with an extension such as ".png", its rendering) goes in
// --output-dir: DIR/NAME.txt (NAME.html for --format html), NAME the picture's file name without
// its extension.
QByteArray outputName(const Options& o, const QByteArray& picture, const char* extension = nullptr);
// Where a picture's rendering goes in --output-dir, as a BMP or PNG file as --render asks.
QByteArray renderName(const Options& o, const QByteArray& picture);

// The width --height or --size give an area of the picture: the widest text (in columns, even
// with full-width characters) of at most o.maxLines lines and o.maxColumns columns, the lines
// counted as the conversion cuts the area into cells.
int fittedWidth(const Options& o, QSize area, bool zenkaku);

} // namespace zumbrel::cli
