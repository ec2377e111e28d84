#include "cli/options.h"

#include "cli/standard_streams.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSet>

#include <climits>
#include <functional>
#include <map>
#include <vector>

namespace zumbrel::cli {
namespace {

// A handler returns an error text, or "" when the value was taken.
using Handler = std::function<QString(Options&, const QByteArray& value)>;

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

QString parseChannels(Options& o, const QByteArray& bytes) {
    const QString value = QString::fromLocal8Bit(bytes);
    engine::ChannelFlags f{false, false, false};
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
        if (value.isEmpty()) return QStringLiteral("--channels needs r, g, b or none");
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
                return QStringLiteral("--channels takes the letters r, g, b, or none");
            }
        }
    }
    o.channels = f;
    return {};
}

QString parseTone(Options& o, const QByteArray& value) {
    const QStringList parts = QString::fromLocal8Bit(value).split(u':');
    const auto lo = parts.size() == 2 ? parseInt(parts[0], -32768, 32767) : std::nullopt;
    const auto hi = parts.size() == 2 ? parseInt(parts[1], -32768, 32767) : std::nullopt;
    if (!lo || !hi) return QStringLiteral("--tone takes LO:HI, two whole numbers");
    o.tone = ToneLevels{*lo, *hi};
    return {};
}

QString parseArea(Options& o, const QByteArray& value) {
    const QStringList parts = QString::fromLocal8Bit(value).split(u',');
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto n = parts.size() == 4 ? parseInt(parts[i], INT_MIN, INT_MAX) : std::nullopt;
        if (!n) return QStringLiteral("--area takes X1,Y1,X2,Y2, four whole numbers");
        v[i] = *n;
    }
    o.area = engine::AreaSelection{true, v[0], v[1], v[2], v[3]};
    return {};
}

// A file name: an empty one names no file and is a mistake, not "use the default".
Handler path(QByteArray Options::*member, const char* option) {
    return [member, option](Options& o, const QByteArray& v) {
        if (v.isEmpty()) return QStringLiteral("%1 needs a file name").arg(QLatin1String(option));
        o.*member = v;
        return QString();
    };
}

Handler flag(bool Options::*member) {
    return [member](Options& o, const QByteArray&) {
        o.*member = true;
        return QString();
    };
}
Handler choice(std::optional<bool> Options::*member, bool value) {
    return [member, value](Options& o, const QByteArray&) {
        o.*member = value;
        return QString();
    };
}
template <typename T> Handler text(T Options::*member) {
    return [member](Options& o, const QByteArray& v) {
        o.*member = QString::fromLocal8Bit(v);
        return QString();
    };
}

// What "--render FILE" asks for: a file ending in .bmp or .png; with --output-dir, where each
// picture is drawn into DIR/NAME.bmp or .png, the form alone ("png", "bmp") will do.
QString checkRender(const Options& o) {
    const QByteArray lower = o.render.toLower();
    if (lower.endsWith(".bmp") || lower.endsWith(".png")) return {};
    if (!o.outputDir.isEmpty() && (lower == "bmp" || lower == "png")) return {};
    return QStringLiteral("--render takes a file name ending in .bmp or .png");
}

QString parseJobs(Options& o, const QByteArray& value) {
    const auto n = parseInt(QString::fromLocal8Bit(value), 1, 1024);
    if (!n) return QStringLiteral("--jobs takes a whole number from 1 to 1024");
    o.jobs = *n;
    return {};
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
QString checkTogether(const Options& o) {
    if (o.tone && o.autoTone) return QStringLiteral("--tone and --auto-tone exclude each other");
    if (o.pictures.isEmpty()) return QStringLiteral("no picture given");
    if (!o.output.isEmpty() && !o.outputDir.isEmpty())
        return QStringLiteral("--output and --output-dir exclude each other");
    if (!o.output.isEmpty() && o.pictures.size() > 1)
        return QStringLiteral("--output takes one picture; use --output-dir for several");
    if (!o.render.isEmpty()) {
        if (const QString error = checkRender(o); !error.isEmpty()) return error;
        if (o.outputDir.isEmpty() && o.pictures.size() > 1)
            return QStringLiteral("--render with several pictures needs --output-dir");
    }
    if (o.outputDir.isEmpty()) return {};
    QSet<QByteArray> names;
    for (const QByteArray& picture : o.pictures) {
        if (picture == "-")
            return QStringLiteral("standard input has no name to write in --output-dir");
        const QByteArray name = outputName(o, picture);
        if (names.contains(name))
            return QStringLiteral("two pictures would both be written to %1")
                .arg(QFile::decodeName(name));
        names.insert(name);
    }
    return {};
}

} // namespace

QByteArray outputName(const Options& o, const QByteArray& picture, const char* extension) {
    QByteArray dir = o.outputDir;
    if (!dir.endsWith('/')) dir += '/';
    return dir + baseName(picture) + extension;
}

ParseResult parseOptions(const QList<QByteArray>& args) {
    ParseResult r;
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
    if (!parser.parse(list)) {
        r.error = QString::fromLocal8Bit(parser.errorText().toLatin1());
        return r;
    }
    // Options apply in the order given, so the last of --zenkaku and --no-zenkaku counts.
    std::map<const OptionRule*, qsizetype> seen;
    for (const QString& name : parser.optionNames()) {
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : optionRules())
            if (candidate.names.contains(name)) rule = &candidate;
        if (!rule) continue;
        QByteArray value;
        if (rule->takesValue) value = parser.values(name).value(seen[rule]++).toLatin1();
        if (const QString error = rule->apply(r.options, value); !error.isEmpty()) {
            r.error = error;
            return r;
        }
    }
    if (r.options.help || r.options.version) return r;
    for (const QString& picture : parser.positionalArguments())
        r.options.pictures.append(picture.toLatin1());
    r.error = checkTogether(r.options);
    return r;
}

QString usageText() {
    return QString::fromLatin1(kUsage);
}

} // namespace zumbrel::cli
