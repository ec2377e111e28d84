#include "cli/options.h"

#include "cli/standard_streams.h"

#include <QRegularExpression>

#include <climits>
#include <functional>
#include <vector>

namespace zumbrel::cli {
namespace {

// A handler returns an error text, or "" when the value was taken.
using Handler = std::function<QString(Options&, const QByteArray& value)>;

struct OptionRule {
    QString name;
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

QString parseRender(Options& o, const QByteArray& value) {
    if (value.isEmpty()) return QStringLiteral("--render needs a file name");
    const QByteArray end = value.right(4).toLower();
    if (end != ".bmp" && end != ".png")
        return QStringLiteral("--render takes a file name ending in .bmp or .png");
    o.render = value;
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

const std::vector<OptionRule>& optionRules() {
    static const std::vector<OptionRule> rules = {
        {"--settings", true, path(&Options::settingsFile, "--settings")},
        {"--width", true, text(&Options::width)},
        {"--zenkaku", false, choice(&Options::zenkaku, true)},
        {"--no-zenkaku", false, choice(&Options::zenkaku, false)},
        {"--reverse", false, choice(&Options::reverse, true)},
        {"--no-reverse", false, choice(&Options::reverse, false)},
        {"--palette", true, text(&Options::palette)},
        {"--zen-palette", true, text(&Options::zenPalette)},
        {"--channels", true, parseChannels},
        {"--tone", true, parseTone},
        {"--auto-tone", false, flag(&Options::autoTone)},
        {"--area", true, parseArea},
        {"--sort-palette", false, flag(&Options::sortPalette)},
        {"--trim", false, flag(&Options::trim)},
        {"--utf8", false, flag(&Options::utf8)},
        {"--output", true, path(&Options::output, "--output")},
        {"--render", true, parseRender},
        {"--help", false, flag(&Options::help)},
        {"--version", false, flag(&Options::version)},
    };
    return rules;
}

} // namespace

ParseResult parseOptions(const QList<QByteArray>& args) {
    ParseResult r;
    QList<QByteArray> positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (optionsEnded || !arg.startsWith('-') || arg == "-") {
            positional.append(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const qsizetype eq = arg.indexOf('=');
        const QString name = QString::fromLocal8Bit(eq < 0 ? arg : arg.left(eq));
        const OptionRule* rule = nullptr;
        for (const OptionRule& s : optionRules())
            if (s.name == name) rule = &s;
        if (!rule) {
            r.error = QStringLiteral("unknown option %1").arg(name);
            return r;
        }
        QByteArray value;
        if (rule->takesValue) {
            if (eq >= 0) {
                value = arg.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                r.error = QStringLiteral("%1 needs a value").arg(name);
                return r;
            }
        } else if (eq >= 0) {
            r.error = QStringLiteral("%1 takes no value").arg(name);
            return r;
        }
        const QString error = rule->apply(r.options, value);
        if (!error.isEmpty()) {
            r.error = error;
            return r;
        }
    }
    if (r.options.help || r.options.version) return r;
    if (r.options.tone && r.options.autoTone) {
        r.error = QStringLiteral("--tone and --auto-tone exclude each other");
        return r;
    }
    if (positional.size() != 1) {
        r.error = positional.isEmpty() ? QStringLiteral("no picture given")
                                       : QStringLiteral("only one picture can be converted");
        return r;
    }
    r.options.picture = positional.front();
    return r;
}

QString usageText() {
    return QString::fromLatin1(kUsage);
}

} // namespace zumbrel::cli
