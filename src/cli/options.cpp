/*
 * Reads the command line into Options and builds the --help text. Each option is one OptionRule in
 * the table from optionRules. parseOptions finds each rule by name and hands the value's raw bytes
 * to that rule's handler, which checks the value on its own and stores it. checkTogether then
 * checks the options as a whole, ending with checkOutputsSpareInputs, which compares files by
 * device and inode so no output lands on an input or on another output. usageText walks the same
 * table, so a rule added there is both parsed and shown in --help; outputName and renderName give
 * the file names under --output-dir, and fittedWidth finds the widest text within a line limit.
 */
#include "cli/options.h"

#include "command/convert_check.h"
#include "engine/code_page.h"
#include "engine/palette.h"
#include "engine/rounding.h"
#include "engine/text_convert.h"
#include "messages/messages.h"
#include "text/locale_text.h"

#include <QFile>
#include <QSet>

#include <climits>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace zumbrel::cli {
namespace {

namespace msg = zumbrel::msg::tool;

// A handler takes the value into the options or refuses it.
using Handler = std::function<Status(Options&, const QByteArray& value)>;

// Every refusal from a handler or a check goes through here as an error message, and parseOptions
// passes that message on as its result.
Status usage(const QString& text) {
    return Message{text, MessageKind::Error};
}

// One option: its names, how --help shows it, and the handler that takes its value.
struct OptionRule {
    QStringList names;     // the short form first, where there is one
    const char* valueName; // what the value is, as --help names it; nullptr: no value
    const char* help;      // for --help, wrapped there
    // For an option with no value (valueName null) the handler gets an empty value, which flags
    // and choices ignore.
    Handler apply;
};

std::optional<int> parseInt(const QString& text, int min, int max) {
    bool ok = false;
    // Spaces are trimmed first, so " 42 " passes while "" and "4x" fail. The number is read as 64
    // bits and then bounded, so a value beyond int is refused rather than wrapped, and one outside
    // min..max fails instead of being clamped.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max) return std::nullopt;
    return int(v);
}

Status parseChannels(Options& o, const QByteArray& bytes) {
    const QString value = text::fromLocaleText(bytes);
    // At least one channel: with none the convert command has nothing to average.
    if (value.isEmpty()) return usage(msg::channelsLetters);
    engine::ChannelFlags f{false, false, false};
    // Letters in any case and repeated letters are taken, so "RbR" sets red and blue. Any other
    // character, a comma or space included, refuses the whole value.
    for (const QChar ch : value) {
        switch (ch.toLower().unicode()) {
        case 'r':
            f.Red = true;
            break;
        case 'g':
            f.Green = true;
            break;
        case 'b':
            f.Blue = true;
            break;
        default:
            return usage(msg::channelsLetters);
        }
    }
    // Written only once every letter has passed, so a refused value leaves the earlier setting as
    // it was.
    o.channels = f;
    return done();
}

// Levels as the slider's boxes show them: 0 to 255, the low one below the high one.
Status parseTone(Options& o, const QByteArray& value) {
    const QStringList parts = text::fromLocaleText(value).split(u':');
    // The value needs exactly one colon: "10:200" gives 10 and 200, while "10" or "10:200:5" fail
    // both parts.
    const auto lo = parts.size() == 2 ? parseInt(parts[0], 0, 255) : std::nullopt;
    const auto hi = parts.size() == 2 ? parseInt(parts[1], 0, 255) : std::nullopt;
    // The low level must be strictly below the high one, so "5:5" is refused.
    if (!lo || !hi || *lo >= *hi) return usage(msg::toneForm);
    o.tone = ToneLevels{*lo, *hi};
    return done();
}

// The width in any notation the window's box takes, as a count of columns it allows.
Status parseWidth(Options& o, const QByteArray& value) {
    const QString typed = text::fromLocaleText(value);
    const std::optional<double> n = command::widthNumber(typed);
    // The number is rounded half to even before the range test: if widthNumber reads 999.4 the
    // count is 999 and passes, while 999.5 counts as 1000 and 0.5 as 0, and both are refused. Text
    // it cannot read counts as 0.
    const double count = n ? engine::roundHalfEven(*n) : 0;
    if (count < 1 || count > 999) return usage(msg::widthRange(false));
    // The typed text is kept, not the rounded count, so the command later reads the width in the
    // notation the user gave.
    o.width = typed;
    return done();
}

Status parseHeight(Options& o, const QByteArray& value) {
    // This sets only the line limit; together with --size it is refused in parseOptions.
    const auto n = parseInt(text::fromLocaleText(value), 1, 32767);
    if (!n) return usage(msg::heightRange);
    o.maxLines = *n;
    return done();
}

Status parseSize(Options& o, const QByteArray& value) {
    // The text is lowered first, so "80X24" works like "80x24". Width is 1..999 and height
    // 1..32767, the same ranges -w and --height allow.
    const QStringList parts = text::fromLocaleText(value).toLower().split(u'x');
    const auto w = parts.size() == 2 ? parseInt(parts[0], 1, 999) : std::nullopt;
    const auto h = parts.size() == 2 ? parseInt(parts[1], 1, 32767) : std::nullopt;
    if (!w || !h) return usage(msg::sizeForm);
    o.maxColumns = *w;
    o.maxLines = *h;
    return done();
}

// A palette given on the command line is checked as a whole: not empty, every character one the
// text can hold in Shift-JIS (else it would print as "?"), and of the palette's own width.
Handler palette(std::optional<QString> Options::*member, const char* option, bool zenkaku) {
    // The member and option name are captured, so one handler body serves both palettes and names
    // the right option in its messages.
    return [member, option, zenkaku](Options& o, const QByteArray& bytes) {
        const QString value = text::fromLocaleText(bytes);
        const QString name = QLatin1String(option);
        if (value.isEmpty()) return usage(msg::paletteEmpty(name));
        // Worked on code points, so a character outside the BMP is tested whole and not as two
        // surrogate halves.
        for (const uint code : value.toUcs4()) {
            const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            // A character passes only if converting it to the code page and back gives the same
            // character again.
            if (engine::fromCodePage(engine::toCodePage(ch)) != ch)
                return usage(msg::paletteOutsideCodePage(name, ch));
        }
        // For the full-width palette this looks for unpaired half-width characters, and for the
        // half-width palette for any full-width one. Either finding refuses the value and names
        // the character.
        const QString stray =
            zenkaku ? engine::unpairedHalfWidth(value) : engine::firstFullWidth(value);
        if (!stray.isEmpty())
            return usage(name + QStringLiteral(": ") +
                         zumbrel::msg::paletteStrayCharacter(zenkaku, stray).text);
        o.*member = value;
        return done();
    };
}

Status parseMode(Options& o, const QByteArray& value) {
    const std::optional<engine::ConvertMode> mode =
        engine::modeFromName(text::fromLocaleText(value));
    if (!mode) return usage(msg::modeName);
    o.mode = *mode;
    return done();
}

// A value that is one of a few names, in any letter case.
template <typename T>
Handler oneOf(T Options::*member, std::vector<std::pair<QString, T>> names,
              zumbrel::msg::Text refusal) {
    // The list of names is moved into the handler, which holds it for as long as the static table
    // lives.
    return [member, names = std::move(names), refusal](Options& o, const QByteArray& value) {
        // Only the value is lowered, so "AUTO" matches "auto", and each name in the list has to be
        // written in lower case.
        const QString v = text::fromLocaleText(value).toLower();
        for (const auto& [name, choice] : names)
            if (v == name) {
                o.*member = choice;
                return done();
            }
        return usage(refusal);
    };
}

Status parseArea(Options& o, const QByteArray& value) {
    // Four comma-separated whole numbers of any sign and size, such as "10,20,300,200". Three or
    // five parts, or a part that is no number, are refused.
    const QStringList parts = text::fromLocaleText(value).split(u',');
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto n = parts.size() == 4 ? parseInt(parts[i], INT_MIN, INT_MAX) : std::nullopt;
        if (!n) return usage(msg::areaForm);
        v[i] = *n;
    }
    // The first field is set true, and the four numbers are stored in the order typed.
    o.area = engine::AreaSelection{true, v[0], v[1], v[2], v[3]};
    return done();
}

// A file name: an empty one names no file and is a mistake, not "use the default".
Handler path(QByteArray Options::*member, const char* option) {
    return [member, option](Options& o, const QByteArray& v) {
        // Checked on the raw bytes, so "--output=" or an empty next argument is refused here.
        if (v.isEmpty()) return usage(msg::fileNameNeeded(QLatin1String(option)));
        o.*member = v;
        return done();
    };
}

// "-o -" is standard output, as for other tools.
Status parseOutput(Options& o, const QByteArray& v) {
    // Clearing the output makes "-o -" look as if no --output were given, so later checks compare
    // no file for it.
    if (v == "-") {
        o.output.clear();
        return done();
    }
    // Any other value goes through the plain file-name check, with --output named in its message.
    return path(&Options::output, "--output")(o, v);
}

// A flag only ever sets its member true; no rule in the table turns one of these off again.
Handler flag(bool Options::*member) {
    return [member](Options& o, const QByteArray&) {
        o.*member = true;
        return done();
    };
}
// An optional bool keeps "not given" apart from false. Options apply left to right, so of -r and
// --no-reverse the later one wins.
Handler choice(std::optional<bool> Options::*member, bool value) {
    return [member, value](Options& o, const QByteArray&) {
        o.*member = value;
        return done();
    };
}
// What "--render FILE" asks for: a file ending in .bmp or .png; with --output-dir, where each
// picture is drawn into DIR/NAME.bmp or .png, the form alone ("png", "bmp") will do.
Status checkRender(const Options& o) {
    // Case is ignored, so "Out.PNG" is accepted.
    const QByteArray lower = o.render.toLower();
    if (lower.endsWith(".bmp") || lower.endsWith(".png")) return done();
    // A bare "png" or "bmp" passes only with --output-dir; without it, "png" alone is refused.
    if (!o.outputDir.isEmpty() && (lower == "bmp" || lower == "png")) return done();
    return usage(msg::renderForm);
}

Status parseJobs(Options& o, const QByteArray& value) {
    // Allows 1 to 1024 pictures at once.
    const auto n = parseInt(text::fromLocaleText(value), 1, 1024);
    if (!n) return usage(msg::jobsRange);
    o.jobs = *n;
    return done();
}

// Every option once: the parser and --help are made from this table.
const std::vector<OptionRule>& optionRules() {
    // Built once, on the first call. ruleNamed and usageText both walk this same list, so a rule's
    // position here is also its place in --help.
    static const std::vector<OptionRule> rules = {
        {{"settings"},
         "FILE",
         "conversion settings and font from a Zumbrel.ini file",
         path(&Options::settingsFile, "--settings")},
        {{"w", "width"},
         "N",
         "columns in a line, 1 to 999 (default: the terminal's width on a terminal, else the "
         "settings' 70)",
         parseWidth},
        {{"height"},
         "N",
         "at most N lines: the widest text that fits, keeping the picture's proportions",
         parseHeight},
        {{"size"}, "WxH", "at most W columns and H lines, keeping the proportions", parseSize},
        {{"z", "zenkaku"}, nullptr, "full-width characters", choice(&Options::zenkaku, true)},
        {{"no-zenkaku"}, nullptr, "half-width characters", choice(&Options::zenkaku, false)},
        {{"r", "reverse"}, nullptr, "invert the tones", choice(&Options::reverse, true)},
        {{"i", "invert"}, nullptr, "the same as --reverse", choice(&Options::reverse, true)},
        {{"no-reverse"}, nullptr, "keep the tones as they are", choice(&Options::reverse, false)},
        {{"palette"},
         "TEXT",
         "half-width palette, darkest first",
         palette(&Options::palette, "--palette", false)},
        {{"zen-palette"},
         "TEXT",
         "full-width palette, darkest first",
         palette(&Options::zenPalette, "--zen-palette", true)},
        {{"channels"}, "SET", "colour channels that count: one or more of r, g, b", parseChannels},
        {{"tone"}, "LO:HI", "tone range as levels 0..255 instead of the slider", parseTone},
        {{"a", "auto-tone"},
         nullptr,
         "fit the tone range to the darkest and lightest pixels",
         flag(&Options::autoTone)},
        {{"m", "mode"},
         "MODE",
         "tone (the default), trace (characters chosen by the shape of each cell: lines become "
         "strokes) or mix (tone, with line characters at clear edges)",
         parseMode},
        {{"area"},
         "X1,Y1,X2,Y2",
         "convert only this area (picture pixels, any corners)",
         parseArea},
        {{"sort-palette"},
         nullptr,
         "sort the palette in use by its characters' darkness",
         flag(&Options::sortPalette)},
        {{"trim"}, nullptr, "remove blank margins from the text", flag(&Options::trim)},
        {{"utf8"},
         nullptr,
         "write UTF-8, LF line breaks and a final line break (the default on standard output "
         "in a UTF-8 locale)",
         choice(&Options::utf8, true)},
        {{"sjis"},
         nullptr,
         "write Shift-JIS with CR LF line breaks, as the text view saves (the default for "
         "files, and on standard output in any other locale)",
         choice(&Options::utf8, false)},
        {{"color", "colour"},
         "WHEN",
         "each character in the mean colour of its cell: auto (on a terminal, unless NO_COLOR "
         "is set or TERM is dumb; the default), always or never; 24-bit colour when COLORTERM "
         "is truecolor or 24bit, else the 256-colour palette",
         oneOf(&Options::color,
               {{QStringLiteral("auto"), ColorWhen::Auto},
                {QStringLiteral("always"), ColorWhen::Always},
                {QStringLiteral("never"), ColorWhen::Never}},
               msg::colorWhen)},
        {{"format"},
         "FORMAT",
         "text (the default) or html: a UTF-8 HTML page in the view's font and colours, the "
         "characters in colour unless --color never",
         oneOf(&Options::format,
               {{QStringLiteral("text"), OutputFormat::Text},
                {QStringLiteral("html"), OutputFormat::Html}},
               msg::formatName)},
        {{"o", "output"},
         "FILE",
         "write to FILE instead of standard output (one picture; - is standard output)",
         parseOutput},
        {{"output-dir"},
         "DIR",
         "write each picture's text to DIR/NAME.txt (NAME.html with --format html), NAME the "
         "picture's file name without its extension",
         path(&Options::outputDir, "--output-dir")},
        {{"render"},
         "FILE",
         "also draw the text as the text view shows it (font and colours from the settings) "
         "into FILE, a .bmp or .png picture; with --output-dir into DIR/NAME.bmp or .png (FILE: "
         "bmp or png)",
         path(&Options::render, "--render")},
        {{"j", "jobs"}, "N", "pictures converted at once (default: one per core)", parseJobs},
        {{"h", "help"}, nullptr, "show this help", flag(&Options::help)},
        {{"V", "version"}, nullptr, "show the version", flag(&Options::version)},
    };
    return rules;
}

// The name a picture's text takes in --output-dir: its file name without the extension.
QByteArray baseName(const QByteArray& path) {
    // Takes what follows the last slash, so "img/cat.jpg" gives "cat.jpg". With no slash,
    // lastIndexOf gives -1 and the whole path is kept.
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // Only a dot after the first character cuts: "cat.jpg" gives "cat", "a.b.png" gives "a.b", and
    // ".profile" stays whole.
    if (dot > 0) name.truncate(dot);
    return name;
}

// A file as the kernel knows it: one that exists by its device and inode (under any name: a
// link, a hard link, another spelling), one yet to be made by its folder's and its own name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray name; // only for a file yet to be made
    // std::map needs this order, which compares all three fields in turn. Two existing files are
    // equal only when both device and inode match, since their names are empty.
    bool operator<(const FileIdentity& o) const {
        return std::tie(device, inode, name) < std::tie(o.device, o.inode, o.name);
    }
};

FileIdentity identityOf(const QByteArray& path) {
    struct stat st {};
    // An existing path is known by device and inode alone, so two names for one file give the same
    // identity.
    if (::stat(path.constData(), &st) == 0) return {st.st_dev, st.st_ino, {}};
    const qsizetype slash = path.lastIndexOf('/');
    // The folder is what comes before the last slash: "out/a.txt" gives "out", "/a.txt" gives "/"
    // (at least one byte, so the root is not empty), and "a.txt" gives ".".
    const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(qMax<qsizetype>(slash, 1));
    // A file yet to be made is known by its folder's identity plus its own name, so "out/a.txt"
    // and "./out/a.txt" meet.
    if (::stat(folder.constData(), &st) == 0) return {st.st_dev, st.st_ino, path.mid(slash + 1)};
    // In a folder not there yet: nothing else is in it, and the name alone tells it apart.
    return {0, 0, path};
}

// A file the command line names, with the option that names it.
struct NamedFile {
    QString option; // "--output", "--render", "--settings"; empty for a picture
    QByteArray path;
};

// Refuses an output that would be written over an input (a picture or the settings file) or over
// another output, whatever the names, before anything is written.
Status checkOutputsSpareInputs(const Options& o) {
    QList<NamedFile> inputs, outputs;
    // Standard input ("-") is no file, so nothing can be written over it.
    for (const QByteArray& picture : o.pictures)
        if (picture != "-") inputs.append({{}, picture});
    if (!o.settingsFile.isEmpty()) inputs.append({QStringLiteral("--settings"), o.settingsFile});
    const QString output = QStringLiteral("--output"), render = QStringLiteral("--render");
    // Without --output-dir the outputs are the files named by --output and --render. With it, each
    // picture has its own text file and, with --render, its own picture file.
    if (o.outputDir.isEmpty()) {
        if (!o.output.isEmpty()) outputs.append({output, o.output});
        if (!o.render.isEmpty()) outputs.append({render, o.render});
    } else {
        for (const QByteArray& picture : o.pictures) {
            outputs.append({QStringLiteral("--output-dir"), outputName(o, picture)});
            if (!o.render.isEmpty()) outputs.append({render, renderName(o, picture)});
        }
    }
    std::map<FileIdentity, const NamedFile*> inputIds;
    // Only inputs that exist are recorded, and their identities carry no name. When two inputs
    // name one file, emplace keeps the first.
    for (const NamedFile& input : inputs) {
        struct stat st {};
        if (::stat(input.path.constData(), &st) == 0)
            inputIds.emplace(FileIdentity{st.st_dev, st.st_ino, {}}, &input);
    }
    std::map<FileIdentity, const NamedFile*> outputIds;
    for (const NamedFile& out : outputs) {
        // An output that already exists compares by device and inode, so a hard link or another
        // spelling of an input is caught. An output yet to be made carries a name, so it can never
        // equal a recorded input.
        const FileIdentity id = identityOf(out.path);
        if (const auto in = inputIds.find(id); in != inputIds.end())
            return usage(msg::outputOverInput(out.option, QFile::decodeName(out.path),
                                              in->second->option,
                                              QFile::decodeName(in->second->path)));
        // The second output that reaches an identity is refused, and the message names both
        // options and paths.
        if (const auto [at, added] = outputIds.emplace(id, &out); !added)
            return usage(msg::outputsMeet(at->second->option, QFile::decodeName(at->second->path),
                                          out.option, QFile::decodeName(out.path)));
    }
    return done();
}

// Checks the options together, once all are read.
Status checkTogether(const Options& o) {
    // The checks run in order and only the first failure is reported. --tone and --auto-tone both
    // set the tone range, so giving both is refused.
    if (o.tone && o.autoTone) return usage(msg::toneAndAutoTone);
    if (o.pictures.isEmpty()) return usage(msg::noPicture);
    if (!o.output.isEmpty() && !o.outputDir.isEmpty()) return usage(msg::outputAndOutputDir);
    if (!o.output.isEmpty() && o.pictures.size() > 1) return usage(msg::outputOnePicture);
    if (o.format == OutputFormat::Html) {
        // utf8 is optional, so only an explicit --sjis (false) is refused with HTML; leaving it
        // unset is fine.
        if (o.utf8 == false) return usage(msg::htmlIsUtf8);
        if (o.outputDir.isEmpty() && o.pictures.size() > 1) return usage(msg::htmlSeveralNeedsDir);
    }
    if (!o.render.isEmpty()) {
        if (Status render = checkRender(o); !render) return render;
        if (o.outputDir.isEmpty() && o.pictures.size() > 1)
            return usage(msg::renderSeveralNeedsDir);
    }
    // With no output directory, pictures cannot clash by output name, so only the identity check
    // remains.
    if (o.outputDir.isEmpty()) return checkOutputsSpareInputs(o);
    QSet<QByteArray> names;
    for (const QByteArray& picture : o.pictures) {
        // A picture read from standard input has no file name from which to build DIR/NAME.
        if (picture == "-") return usage(msg::stdinHasNoName);
        const QByteArray name = outputName(o, picture);
        // Pictures with the same base name in different folders, such as "a/cat.png" and
        // "b/cat.jpg", would both write "cat.txt", so the second one is refused here.
        if (names.contains(name)) return usage(msg::sameOutputName(QFile::decodeName(name)));
        names.insert(name);
    }
    return checkOutputsSpareInputs(o);
}

} // namespace

QByteArray usageText() {
    // Descriptions start in this column; lines end before the width of a classic terminal.
    constexpr qsizetype kColumn = 25, kWidth = 80;
    QByteArray text =
        "Usage: zumbrel-convert [OPTIONS] PICTURE...\n"
        "Converts pictures (BMP, DIB, JPEG, GIF, ICO, PNG, WebP, TIFF) into text art\n"
        "as Zumbrel's convert command does.\n\n";
    for (const OptionRule& rule : optionRules()) {
        // A rule with more than one name shows its first after one dash and its last after two, as
        // in "  -w, --width N". A single name is indented to line up with the others, as in "
        // --settings FILE".
        QByteArray names = rule.names.size() > 1 ? "  -" + rule.names.front().toLatin1() + ", --"
                                                 : QByteArray("      --");
        names += rule.names.back().toLatin1();
        if (rule.valueName) names += QByteArray(" ") + rule.valueName;
        // A names field of 25 bytes or more gets a line of its own, and the description starts on
        // the next line at the column.
        if (names.size() >= kColumn) {
            text += names + '\n';
            names.clear();
        }
        // Padded to the column, so line.size() equals kColumn until the first word is added, and
        // that word goes in with no space before it.
        QByteArray line = names.leftJustified(kColumn, ' ');
        for (const QByteArray& word : QByteArray(rule.help).split(' ')) {
            // A break comes only once a word is on the line and the next word plus its space would
            // reach column 80. Lines thus end by column 79, unless a single word is longer than
            // the room left.
            if (line.size() > kColumn && line.size() + 1 + word.size() >= kWidth) {
                text += line + '\n';
                line = QByteArray(kColumn, ' ');
            }
            if (line.size() > kColumn) line += ' ';
            line += word;
        }
        text += line + '\n';
    }
    text += "\n"
            "Options apply after --settings, in any order. Several pictures go to standard\n"
            "output one after another in the order given (Shift-JIS texts parted by CR LF,\n"
            "UTF-8 texts by their final line break);\n"
            "a picture that fails is reported and the others go on. Exit status: 0 done,\n"
            "1 refused or failed (the program's message on standard error), 2 bad usage\n"
            "(an unknown option, or a value outside what the message says is allowed).\n"
            "Messages are in Japanese under a ja_* locale, else in English.\n"
            "PICTURE - reads standard input. When the reader of standard output closes it\n"
            "early, the tool ends quietly.\n";
    return text;
}

// For example, outputDir "out" and picture "img/cat.jpg" give "out/cat.txt", or "out/cat.html"
// with --format html. A slash is added only when the folder lacks one.
QByteArray outputName(const Options& o, const QByteArray& picture, const char* extension) {
    QByteArray dir = o.outputDir;
    if (!dir.endsWith('/')) dir += '/';
    if (!extension) extension = o.format == OutputFormat::Html ? ".html" : ".txt";
    return dir + baseName(picture) + extension;
}

QByteArray renderName(const Options& o, const QByteArray& picture) {
    // The extension follows the ending of --render in any case: "PNG" or "x.png" give ".png", and
    // anything else gives ".bmp".
    return outputName(o, picture, o.render.toLower().endsWith("png") ? ".png" : ".bmp");
}

namespace {

const OptionRule* ruleNamed(const QString& name) {
    // A linear search of the table for an exact name, short or long.
    for (const OptionRule& rule : optionRules())
        if (rule.names.contains(name)) return &rule;
    return nullptr;
}

// An unknown option: one that names a file, or looks like a file name, gets the ways to give it.
Status unknown(const QByteArray& arg, const QString& option) {
    struct stat st {};
    // A value with a dot or slash, or one that names an existing path, is taken as a file name,
    // and the message says how to pass it as a picture. Otherwise the message names only the
    // option.
    const bool fileLike =
        arg.contains('.') || arg.contains('/') || ::stat(arg.constData(), &st) == 0;
    const QString shown = QFile::decodeName(arg);
    return usage(fileLike ? msg::unknownOptionOrFile(shown) : msg::unknownOption(option));
}

} // namespace

int fittedWidth(const Options& o, QSize area, bool zenkaku) {
    // Lines grow with the width: the widest that keeps within maxLines is found by halving.
    engine::RunParams p;
    // A one-character palette is enough here, since only the size of the text counts, not which
    // characters fill it.
    p.zenFlg = zenkaku;
    p.textTable = QStringLiteral("#");
    p.zenTable = QStringLiteral("##");
    const auto lines = [&](int width) {
        p.textWidth = width;
        // A full-width character takes two bytes, so an odd width loses its last column: 81 gives
        // 80 bytes per line.
        const qint64 unitBytes = zenkaku ? 2 : 1, lineBytes = qint64(width / unitBytes) * unitBytes;
        // The size is taken as lines of lineBytes bytes with two bytes between each pair. For
        // example, 3 lines of 10 bytes give 34 bytes, and (34 + 2) / 12 = 3 lines.
        return (engine::textSize(area.width(), area.height(), p) + 2) / (lineBytes + 2);
    };
    const int step = zenkaku ? 2 : 1;
    // The search runs from one step up to maxColumns rounded down to a whole step, so full width
    // with 81 columns searches 2..80.
    int lo = step, hi = std::max(step, o.maxColumns - o.maxColumns % step);
    while (lo < hi) {
        // The midpoint rounds up and stays on a step, so the range always shrinks. In full width,
        // lo 2 and hi 80 give 42; in half width, lo 1 and hi 80 give 41.
        const int mid = (lo / step + (hi / step - lo / step + 1) / 2) * step;
        // A width that fits raises lo, and lo itself is never tested. So when even the narrowest
        // width needs more than maxLines, the result is still one step.
        if (lines(mid) <= o.maxLines)
            lo = mid;
        else
            hi = mid - step;
    }
    return lo;
}

Outcome<Options> parseOptions(const QList<QByteArray>& args) {
    Options options;
    bool sized = false, bounded = false; // --size; -w or --height
    const auto apply = [&](const OptionRule& rule, const QByteArray& value) {
        // The last name is the long one, so -w and --width both count as "width" here.
        const QString& name = rule.names.back();
        sized = sized || name == u"size";
        bounded = bounded || name == u"width" || name == u"height";
        return rule.apply(options, value);
    };
    bool optionsEnd = false;
    // Option names and values are bytes until a handler reads them: a file name that is not
    // valid text still names its file.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        // After "--", a lone "-" (standard input), and any argument not starting with a dash, the
        // argument is a picture, kept in the order given.
        if (optionsEnd || arg == "-" || !arg.startsWith('-')) {
            options.pictures.append(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg.startsWith("--")) {
            const qsizetype eq = arg.indexOf('=');
            // "--width=80" gives the name "width"; without "=", everything after the two dashes is
            // the name.
            const QByteArray name = arg.mid(2, eq < 0 ? -1 : eq - 2);
            // Latin-1 turns each byte into one character, so a name with any other bytes simply
            // finds no rule.
            const OptionRule* rule = ruleNamed(QString::fromLatin1(name));
            if (!rule) return unknown(arg, QString::fromLatin1("--" + name)).message();
            QByteArray value;
            // A value attached with "=" may be empty ("--palette=") and is passed on for the
            // handler to judge. Otherwise the next argument is taken whatever it looks like, so
            // "--output -x" writes to "-x".
            if (rule->valueName && eq >= 0) {
                value = arg.mid(eq + 1);
            } else if (rule->valueName) {
                if (i + 1 == args.size())
                    return usage(msg::valueNeeded(QString::fromLatin1("--" + name))).message();
                value = args[++i];
            } else if (eq >= 0) {
                // An option that takes no value is refused when given "=", even as "--trim=".
                return usage(msg::noValueTaken(QString::fromLatin1("--" + name))).message();
            }
            if (Status taken = apply(*rule, value); !taken) return taken.message();
            continue;
        }
        // Short options: "-za" is -z -a; a value follows attached ("-w80") or apart ("-w 80").
        for (qsizetype j = 1; j < arg.size(); ++j) {
            const QString letter = QString(QLatin1Char(arg[j]));
            const OptionRule* rule = ruleNamed(letter);
            // Only a rule whose first name is a single letter can be reached this way, so a letter
            // no rule lists is reported as unknown.
            if (!rule || rule->names.front().size() != 1)
                return unknown(arg, u'-' + letter).message();
            QByteArray value;
            if (rule->valueName) {
                // Everything after the letter is its value, so "-zw80" sets zenkaku and then width
                // 80; with nothing after the letter, the next argument is the value.
                value = arg.mid(j + 1);
                if (value.isEmpty()) {
                    if (i + 1 == args.size())
                        return usage(msg::valueNeeded(u'-' + letter)).message();
                    value = args[++i];
                }
                // Moving j to the end stops the letter loop, since the rest of the argument was
                // the value.
                j = arg.size();
            }
            if (Status taken = apply(*rule, value); !taken) return taken.message();
        }
    }
    // --help and --version skip the checks below, so "-h" alone, with no picture, is not refused.
    if (options.help || options.version) return options;
    // --size sets both limits, so adding -w or --height is refused whichever comes first.
    if (sized && bounded) return usage(msg::sizeExcludes).message();
    if (Status together = checkTogether(options); !together) return together.message();
    return options;
}

} // namespace zumbrel::cli
