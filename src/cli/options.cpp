#include "cli/options.h"

#include "cli/standard_streams.h"
#include "command/messages.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSet>

#include <climits>
#include <functional>
#include <map>
#include <vector>

namespace zumbrel::cli {
namespace {

namespace msg = command::msg::tool;

// A handler takes the value into the options or refuses it.
using Handler = std::function<Status(Options&, const QByteArray& value)>;

Status usage(const QString& text) {
    return Message{text, MessageKind::Error};
}

struct OptionRule {
    QStringList names; // the short form first, where there is one
    bool takesValue;
    Handler apply;
};

std::optional<int> parseInt(const QString& text, int min, int max) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max) return std::nullopt;
    return int(v);
}

Status parseChannels(Options& o, const QByteArray& bytes) {
    const QString value = QString::fromLocal8Bit(bytes);
    engine::ChannelFlags f{false, false, false};
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
        if (value.isEmpty()) return usage(msg::channelsEmpty);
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
    }
    o.channels = f;
    return done();
}

Status parseTone(Options& o, const QByteArray& value) {
    const QStringList parts = QString::fromLocal8Bit(value).split(u':');
    const auto lo = parts.size() == 2 ? parseInt(parts[0], -32768, 32767) : std::nullopt;
    const auto hi = parts.size() == 2 ? parseInt(parts[1], -32768, 32767) : std::nullopt;
    if (!lo || !hi) return usage(msg::toneForm);
    o.tone = ToneLevels{*lo, *hi};
    return done();
}

Status parseMode(Options& o, const QByteArray& value) {
    const std::optional<engine::ConvertMode> mode =
        engine::modeFromName(QString::fromLocal8Bit(value));
    if (!mode) return usage(msg::modeName);
    o.mode = *mode;
    return done();
}

Status parseArea(Options& o, const QByteArray& value) {
    const QStringList parts = QString::fromLocal8Bit(value).split(u',');
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto n = parts.size() == 4 ? parseInt(parts[i], INT_MIN, INT_MAX) : std::nullopt;
        if (!n) return usage(msg::areaForm);
        v[i] = *n;
    }
    o.area = engine::AreaSelection{true, v[0], v[1], v[2], v[3]};
    return done();
}

// A file name: an empty one names no file and is a mistake, not "use the default".
Handler path(QByteArray Options::*member, const char* option) {
    return [member, option](Options& o, const QByteArray& v) {
        if (v.isEmpty()) return usage(msg::fileNameNeeded(QLatin1String(option)));
        o.*member = v;
        return done();
    };
}

Handler flag(bool Options::*member) {
    return [member](Options& o, const QByteArray&) {
        o.*member = true;
        return done();
    };
}
Handler choice(std::optional<bool> Options::*member, bool value) {
    return [member, value](Options& o, const QByteArray&) {
        o.*member = value;
        return done();
    };
}
template <typename T> Handler text(T Options::*member) {
    return [member](Options& o, const QByteArray& v) {
        o.*member = QString::fromLocal8Bit(v);
        return done();
    };
}

// What "--render FILE" asks for: a file ending in .bmp or .png; with --output-dir, where each
// picture is drawn into DIR/NAME.bmp or .png, the form alone ("png", "bmp") will do.
Status checkRender(const Options& o) {
    const QByteArray lower = o.render.toLower();
    if (lower.endsWith(".bmp") || lower.endsWith(".png")) return done();
    if (!o.outputDir.isEmpty() && (lower == "bmp" || lower == "png")) return done();
    return usage(msg::renderForm);
}

Status parseJobs(Options& o, const QByteArray& value) {
    const auto n = parseInt(QString::fromLocal8Bit(value), 1, 1024);
    if (!n) return usage(msg::jobsRange);
    o.jobs = *n;
    return done();
}

const std::vector<OptionRule>& optionRules() {
    static const std::vector<OptionRule> rules = {
        {{"settings"}, true, path(&Options::settingsFile, "--settings")},
        {{"w", "width"}, true, text(&Options::width)},
        {{"z", "zenkaku"}, false, choice(&Options::zenkaku, true)},
        {{"no-zenkaku"}, false, choice(&Options::zenkaku, false)},
        {{"r", "reverse"}, false, choice(&Options::reverse, true)},
        {{"no-reverse"}, false, choice(&Options::reverse, false)},
        {{"palette"}, true, text(&Options::palette)},
        {{"zen-palette"}, true, text(&Options::zenPalette)},
        {{"channels"}, true, parseChannels},
        {{"tone"}, true, parseTone},
        {{"a", "auto-tone"}, false, flag(&Options::autoTone)},
        {{"m", "mode"}, true, parseMode},
        {{"area"}, true, parseArea},
        {{"sort-palette"}, false, flag(&Options::sortPalette)},
        {{"trim"}, false, flag(&Options::trim)},
        {{"utf8"}, false, choice(&Options::utf8, true)},
        {{"sjis"}, false, choice(&Options::utf8, false)},
        {{"o", "output"}, true, path(&Options::output, "--output")},
        {{"output-dir"}, true, path(&Options::outputDir, "--output-dir")},
        {{"render"}, true, path(&Options::render, "--render")},
        {{"j", "jobs"}, true, parseJobs},
        {{"help"}, false, flag(&Options::help)},
        {{"version"}, false, flag(&Options::version)},
    };
    return rules;
}

// The name a picture's text takes in --output-dir: its file name without the extension.
QByteArray baseName(const QByteArray& path) {
    QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot > 0) name.truncate(dot);
    return name;
}

// Checks the options together, once all are read.
Status checkTogether(const Options& o) {
    if (o.tone && o.autoTone) return usage(msg::toneAndAutoTone);
    if (o.pictures.isEmpty()) return usage(msg::noPicture);
    if (!o.output.isEmpty() && !o.outputDir.isEmpty()) return usage(msg::outputAndOutputDir);
    if (!o.output.isEmpty() && o.pictures.size() > 1) return usage(msg::outputOnePicture);
    if (!o.render.isEmpty()) {
        if (Status render = checkRender(o); !render) return render;
        if (o.outputDir.isEmpty() && o.pictures.size() > 1)
            return usage(msg::renderSeveralNeedsDir);
    }
    if (o.outputDir.isEmpty()) return done();
    QSet<QByteArray> names;
    for (const QByteArray& picture : o.pictures) {
        if (picture == "-") return usage(msg::stdinHasNoName);
        const QByteArray name = outputName(o, picture);
        if (names.contains(name)) return usage(msg::sameOutputName(QFile::decodeName(name)));
        names.insert(name);
    }
    return done();
}

} // namespace

QByteArray outputName(const Options& o, const QByteArray& picture, const char* extension) {
    QByteArray dir = o.outputDir;
    if (!dir.endsWith('/')) dir += '/';
    return dir + baseName(picture) + extension;
}

Outcome<Options> parseOptions(const QList<QByteArray>& args) {
    Options options;
    // Parsed as Latin-1, which gives back every byte: a file name that is not valid text still
    // names its file (QFile::decodeName would turn such bytes into U+FFFD).
    QStringList list{QStringLiteral("zumbrel-convert")};
    for (const QByteArray& arg : args)
        list.append(QString::fromLatin1(arg));
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const OptionRule& rule : optionRules()) {
        QCommandLineOption option(rule.names);
        if (rule.takesValue) option.setValueName(QStringLiteral("VALUE"));
        parser.addOption(option);
    }
    if (!parser.parse(list))
        return Message{QString::fromLocal8Bit(parser.errorText().toLatin1()), MessageKind::Error};
    // Options apply in the order given, so the last of --zenkaku and --no-zenkaku counts.
    std::map<const OptionRule*, qsizetype> seen;
    for (const QString& name : parser.optionNames()) {
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : optionRules())
            if (candidate.names.contains(name)) rule = &candidate;
        if (!rule) continue;
        QByteArray value;
        if (rule->takesValue) value = parser.values(name).value(seen[rule]++).toLatin1();
        if (Status taken = rule->apply(options, value); !taken) return taken.message();
    }
    if (options.help || options.version) return options;
    for (const QString& picture : parser.positionalArguments())
        options.pictures.append(picture.toLatin1());
    if (Status together = checkTogether(options); !together) return together.message();
    return options;
}

} // namespace zumbrel::cli
