#include "text/colored_text.h"

#include "engine/code_page.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include <unordered_map>
#include <vector>

namespace zumbrel::text {
namespace {

// A Shift-JIS lead byte: the character takes this byte and the next.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Calls use(bytes, column, width) for each character of a code-page line.
template <typename Use> void forEachCharacter(QByteArrayView line, Use use) {
    int column = 0;
    for (qsizetype i = 0; i < line.size();) {
        const int width = isLeadByte(uchar(line[i])) && i + 1 < line.size() ? 2 : 1;
        use(line.sliced(i, width), column, width);
        i += width;
        column += width;
    }
}

QByteArray outputBytes(QByteArrayView codePage, bool utf8) {
    if (!utf8) return codePage.toByteArray();
    if (std::all_of(codePage.begin(), codePage.end(), [](char c) { return uchar(c) < 0x80; }))
        return codePage.toByteArray();
    return engine::fromCodePage(codePage).toUtf8();
}

QByteArray hexColor(Rgb c) {
    static const char digits[] = "0123456789abcdef";
    QByteArray s("#000000");
    const unsigned char v[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        s[1 + 2 * i] = digits[v[i] >> 4];
        s[2 + 2 * i] = digits[v[i] & 15];
    }
    return s;
}

// A distance between colours in about the units of one channel, weighted as the eye weighs
// them (green most, blue least).
double colorDistance(Rgb a, Rgb b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return std::sqrt((2 * dr * dr + 4 * dg * dg + 3 * db * db) / 9);
}

QByteArray htmlText(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// The text's characters once, in the page's bytes (UTF-8, escaped), each with the colour it
// shows; a blank or a line break takes any colour.
struct Piece {
    qsizetype from;
    Rgb color;
    bool any;
};
struct Pieces {
    QByteArray html;
    std::vector<Piece> list;
    qsizetype end(size_t i) const { return i + 1 < list.size() ? list[i + 1].from : html.size(); }
};

Pieces piecesOf(const QList<QByteArray>& lines, const CellColors* colors) {
    Pieces p;
    QHash<QByteArray, QByteArray> utf8; // text art repeats a few characters
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            p.list.push_back({p.html.size(), {}, true});
            p.html += '\n';
        }
        const unsigned char* rgb = colors && i < colors->lines() ? colors->line(i) : nullptr;
        forEachCharacter(lines[i], [&](QByteArrayView ch, int column, int width) {
            const bool blank = !rgb || isBlankCharacter(ch);
            p.list.push_back({p.html.size(),
                              blank ? Rgb{} : characterColor(rgb, colors->columns, column, width),
                              blank});
            if (ch.size() == 1 && uchar(ch[0]) < 0x80) {
                switch (ch[0]) {
                case '&':
                    p.html += "&amp;";
                    break;
                case '<':
                    p.html += "&lt;";
                    break;
                case '>':
                    p.html += "&gt;";
                    break;
                default:
                    p.html += ch[0];
                }
                return;
            }
            auto it = utf8.find(ch.toByteArray());
            if (it == utf8.end())
                it = utf8.insert(ch.toByteArray(), engine::fromCodePage(ch).toUtf8());
            p.html += *it;
        });
    }
    return p;
}

// A stretch of pieces [from, to) in one colour; colour -1: blanks and line breaks alone.
struct Run {
    size_t from, to;
    int color = -1;
};

// The text cut into runs: a run grows while each next character's colour stays within tolerance
// of the run's mean, and takes that mean rounded to a step. Blanks and line breaks join any run.
std::vector<Run> colorRuns(const Pieces& pieces, double tolerance, std::vector<Rgb>& palette) {
    const int step = std::max(1, int(tolerance / 3));
    const auto rounded = [step](qint64 sum, qint64 n) {
        const qint64 v = (2 * sum + n) / (2 * n);
        return (unsigned char)std::min<qint64>(255, (v + step / 2) / step * step);
    };
    std::unordered_map<quint32, int> index; // 0xRRGGBB to its place in the palette
    std::vector<Run> runs;
    size_t from = 0;
    qint64 r = 0, g = 0, b = 0, n = 0;
    const auto close = [&](size_t to) {
        int color = -1;
        if (n > 0) {
            const Rgb c{rounded(r, n), rounded(g, n), rounded(b, n)};
            const auto [it, added] = index.try_emplace(quint32(c.r) << 16 | quint32(c.g) << 8 | c.b,
                                                       int(palette.size()));
            if (added) palette.push_back(c);
            color = it->second;
        }
        if (to > from) runs.push_back({from, to, color});
        from = to;
        r = g = b = n = 0;
    };
    for (size_t i = 0; i < pieces.list.size(); ++i) {
        const Piece& piece = pieces.list[i];
        if (piece.any) continue;
        const Rgb c = piece.color;
        if (n > 0) {
            const Rgb mean{(unsigned char)(r / n), (unsigned char)(g / n), (unsigned char)(b / n)};
            if (colorDistance(mean, c) > tolerance) close(i);
        }
        r += c.r;
        g += c.g;
        b += c.b;
        ++n;
    }
    close(pieces.list.size());
    return runs;
}

// Short class names: the most frequent colours get one letter.
QByteArray className(int rank) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kLetters = 52;
    QByteArray name;
    do {
        name.prepend(letters[rank % kLetters]);
        rank = rank / kLetters - 1;
    } while (rank >= 0);
    return name;
}

QByteArray fontFamilies(const QString& drawnFontName, const QString& fontName) {
    QByteArray families;
    const QStringList fallbacks = {drawnFontName,
                                   fontName,
                                   QStringLiteral("ＭＳ ゴシック"),
                                   QStringLiteral("MS Gothic"),
                                   QStringLiteral("IPAGothic"),
                                   QStringLiteral("IPAゴシック"),
                                   QStringLiteral("Noto Sans Mono CJK JP"),
                                   QStringLiteral("VL Gothic"),
                                   QStringLiteral("Osaka-Mono")};
    QStringList seen;
    for (const QString& f : fallbacks) {
        if (f.isEmpty() || seen.contains(f)) continue;
        seen.append(f);
        // A name cannot end the attribute, the declaration or the rule it stands in.
        QString quoted;
        for (const QChar c : f)
            if (!QStringView(u"\"'<>;{}\\&").contains(c)) quoted += c;
        families += '"' + quoted.toUtf8() + "\",";
    }
    return families + "monospace";
}

QByteArray preStyle(const HtmlStyle& style) {
    const int pixels = int(std::lround(std::clamp(style.fontSize, 1, 1638) * 96.0 / 72.0));
    return "margin:0;font-family:" + fontFamilies(style.drawnFontName, style.fontName) +
           ";font-size:" + QByteArray::number(pixels) +
           "px;line-height:1;color:" + hexColor(style.foreground) +
           ";background:" + hexColor(style.background);
}

struct Page {
    Pieces pieces;
    std::vector<Run> runs;
    std::vector<Rgb> palette;
    QByteArrayView text(const Run& run) const {
        const qsizetype from = pieces.list[run.from].from;
        return QByteArrayView(pieces.html).sliced(from, pieces.end(run.to - 1) - from);
    }
};

// The runs of the finest tolerance that keeps the page within its budget: three and a half times
// the plain text (a 200-column photograph then keeps a few dozen runs a line), and never less
// than a small page, where every character may keep its own colour.
Page pageRuns(const QList<QByteArray>& lines, const CellColors* colors) {
    Page page;
    page.pieces = piecesOf(lines, colors && !colors->isEmpty() ? colors : nullptr);
    if (page.pieces.list.empty()) return page;
    const qint64 budget = std::max<qint64>(page.pieces.html.size() * 7 / 2, 16 << 10);
    for (double tolerance = 4;; tolerance *= 1.5) {
        page.palette.clear();
        page.runs = colorRuns(page.pieces, tolerance, page.palette);
        qint64 size = page.pieces.html.size() + qint64(page.palette.size()) * 20;
        for (const Run& run : page.runs)
            size += run.color >= 0 ? 24 : 0;
        if (size <= budget || tolerance > 255) return page;
    }
}

} // namespace

Rgb characterColor(const unsigned char* rgb, int columns, int column, int width) {
    if (!rgb || column >= columns) return {};
    const unsigned char* a = rgb + 3 * column;
    if (width < 2 || column + 1 >= columns) return {a[0], a[1], a[2]};
    const unsigned char* b = a + 3;
    // Halves rounded to the nearest, ties to the left's side.
    const auto mean = [](int x, int y) { return (unsigned char)((x + y + (x > y ? 1 : 0)) / 2); };
    return {mean(a[0], b[0]), mean(a[1], b[1]), mean(a[2], b[2])};
}

bool isBlankCharacter(QByteArrayView bytes) {
    return bytes == " " || bytes == "\x81\x40";
}

int paletteIndex256(Rgb c) {
    // The cube's six levels and the grey ramp's 24, as xterm defines them.
    static constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
    const auto nearestLevel = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(kCube[i] - v) < std::abs(kCube[best] - v)) best = i;
        return best;
    };
    const int ri = nearestLevel(c.r), gi = nearestLevel(c.g), bi = nearestLevel(c.b);
    const Rgb cube{(unsigned char)kCube[ri], (unsigned char)kCube[gi], (unsigned char)kCube[bi]};
    const int average = (c.r + c.g + c.b) / 3;
    const int grey = std::clamp((average - 8 + 5) / 10, 0, 23);
    const auto level = (unsigned char)(8 + 10 * grey);
    const Rgb greyColor{level, level, level};
    if (colorDistance(c, greyColor) < colorDistance(c, cube)) return 232 + grey;
    return 16 + 36 * ri + 6 * gi + bi;
}

bool terminalWantsColor(bool isTerminal, const QByteArray& noColor, const QByteArray& term) {
    // NO_COLOR set to anything but the empty string turns colour off (no-color.org); a terminal
    // that names no type may not know the escapes.
    return isTerminal && noColor.isEmpty() && !term.isEmpty() && term != "dumb";
}

ColorDepth terminalColorDepth(const QByteArray& colorTerm) {
    const QByteArray v = colorTerm.toLower();
    return v == "truecolor" || v == "24bit" ? ColorDepth::TrueColor : ColorDepth::Palette256;
}

QByteArray ansiLine(QByteArrayView line, const unsigned char* rgb, int columns, ColorDepth depth,
                    bool utf8) {
    QByteArray out;
    out.reserve(line.size() * 4);
    QByteArray run; // characters of one colour, in code-page bytes
    bool colored = false;
    Rgb last{};
    int lastIndex = -1;
    forEachCharacter(line, [&](QByteArrayView ch, int column, int width) {
        if (rgb && !isBlankCharacter(ch)) {
            const Rgb c = characterColor(rgb, columns, column, width);
            bool change = false;
            QByteArray escape;
            if (depth == ColorDepth::TrueColor) {
                change = !colored || c != last;
                escape = "\x1b[38;2;" + QByteArray::number(c.r) + ';' + QByteArray::number(c.g) +
                         ';' + QByteArray::number(c.b) + 'm';
            } else {
                const int index = paletteIndex256(c);
                change = !colored || index != lastIndex;
                lastIndex = index;
                escape = "\x1b[38;5;" + QByteArray::number(index) + 'm';
            }
            if (change) {
                out += outputBytes(run, utf8);
                run.clear();
                out += escape;
                colored = true;
                last = c;
            }
        }
        run += ch;
    });
    out += outputBytes(run, utf8);
    if (colored) out += "\x1b[0m";
    return out;
}

QByteArray htmlPage(const QList<QByteArray>& lines, const CellColors* colors,
                    const HtmlStyle& style) {
    Page page = pageRuns(lines, colors);
    // Class names by frequency: the commonest colour gets the shortest name.
    std::vector<int> count(page.palette.size(), 0);
    for (const Run& run : page.runs)
        if (run.color >= 0) ++count[size_t(run.color)];
    std::vector<int> order(page.palette.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return count[size_t(a)] > count[size_t(b)]; });
    std::vector<QByteArray> names(page.palette.size());
    QByteArray classes;
    for (size_t rank = 0; rank < order.size(); ++rank) {
        names[size_t(order[rank])] = className(int(rank));
        classes += '.' + names[size_t(order[rank])] +
                   "{color:" + hexColor(page.palette[size_t(order[rank])]) + "}\n";
    }
    QByteArray out =
        "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"generator\" content=\"zumbrel\">\n<title>" +
        htmlText(style.title) +
        "</title>\n<style>\nbody{margin:0;padding:8px;background:" + hexColor(style.background) +
        "}\npre{" + preStyle(style) + "}\n" + classes + "</style>\n</head>\n<body>\n<pre>";
    for (const Run& run : page.runs) {
        if (run.color >= 0) out += "<span class=" + names[size_t(run.color)] + '>';
        out += page.text(run);
        if (run.color >= 0) out += "</span>";
    }
    out += "</pre>\n</body>\n</html>\n";
    return out;
}

QByteArray htmlFragment(const QList<QByteArray>& lines, const CellColors* colors,
                        const HtmlStyle& style) {
    const Page page = pageRuns(lines, colors);
    QByteArray out = "<meta charset=\"utf-8\"><pre style='" + preStyle(style) + "'>";
    for (const Run& run : page.runs) {
        if (run.color >= 0)
            out += "<span style=\"color:" + hexColor(page.palette[size_t(run.color)]) + "\">";
        out += page.text(run);
        if (run.color >= 0) out += "</span>";
    }
    return out + "</pre>";
}

Rgb defaultColorOf(qint32 code) {
    if (code >= 0)
        return {(unsigned char)(code & 0xFF), (unsigned char)(code >> 8 & 0xFF),
                (unsigned char)(code >> 16 & 0xFF)};
    switch (code & 0xFF) {
    case 5: // window background
        return {255, 255, 255};
    case 15: // button face
        return {240, 240, 240};
    default: // button text, window text and the rest: black
        return {0, 0, 0};
    }
}

} // namespace zumbrel::text
