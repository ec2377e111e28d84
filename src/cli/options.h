// The command line of zumbrel-convert: one options struct and its parser.
#pragma once

#include "engine/area_rect.h"
#include "engine/pixel_level.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zumbrel::cli {

struct ToneLevels {
    int lo = 0;
    int hi = 255;
};

// What the command line asks for. Unset optionals keep what the settings say.
// File names stay the bytes given: a name that is not valid text still names its file.
struct Options {
    QByteArray picture; // "-": standard input
    QByteArray settingsFile;
    std::optional<QString> width;
    std::optional<bool> zenkaku;
    std::optional<bool> reverse;
    std::optional<QString> palette;
    std::optional<QString> zenPalette;
    std::optional<engine::ChannelFlags> channels;
    std::optional<ToneLevels> tone;
    bool autoTone = false;
    std::optional<engine::AreaSelection> area;
    bool sortPalette = false;
    bool trim = false;
    bool utf8 = false;
    QByteArray output;
    QByteArray render; // a .bmp or .png file for the rendering of the text
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    QString error; // non-empty: bad usage
};

// Parses the arguments after the program name. "--name VALUE" and "--name=VALUE" both work;
// "--" ends the options. Values other than file names are read as local text.
ParseResult parseOptions(const QList<QByteArray>& args);

QString usageText();

} // namespace zumbrel::cli
