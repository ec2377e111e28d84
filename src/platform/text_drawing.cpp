#include "platform/text_drawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringTokenizer>

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zumbrel::platform {

QFont viewFont(const QString& family, int pointSize) {
    QFont f(family);
    // Points to pixels at the usual 96 dpi, independent of the device drawn on.
    // Larger glyphs take gigabytes to rasterise and show nothing but one stroke of a character.
    const int points = std::clamp(pointSize, 1, kMaxViewFontPoints);
    f.setPixelSize(qRound(points * 96.0 / 72.0));
    f.setBold(false);
    f.setItalic(false);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

QStringList textLines(const QString& text) {
    return text.split(QStringLiteral("\r\n"));
}

namespace {
// The lines of a text as strings over its own memory: a long text is not copied to be measured or
// drawn. Valid while the text is.
QStringList lineViews(const QString& text) {
    QStringList lines;
    for (QStringView line : QStringTokenizer(text, u"\r\n"))
        lines.append(QString::fromRawData(line.data(), line.size()));
    return lines;
}
} // namespace

QSize measureText(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    const QStringList lines = lineViews(text);
    int width = 0;
    if (const std::optional<int> copied = widestCopiedLine(font, lines)) {
        width = *copied;
    } else {
        for (const QString& line : lines)
            width = qMax(width, fm.horizontalAdvance(line));
    }
    return {width, int(qMin<qint64>(qint64(lines.size()) * fm.height(), INT_MAX))};
}

void drawText(QPainter& painter, const QFont& font, const QString& text, QPoint origin) {
    const QStringList lines = lineViews(text);
    drawLines(painter, font, lines, 0, lines.size(), origin);
}

void drawLinesShaped(QPainter& painter, const QFont& font, const QStringList& lines,
                     qsizetype first, qsizetype end, QPoint origin) {
    painter.setFont(font);
    const QFontMetrics fm(font);
    qint64 y = origin.y() + fm.ascent() + qint64(first) * fm.height();
    for (qsizetype i = first; i < end && y <= INT_MAX; ++i, y += fm.height())
        if (!lines[i].isEmpty()) painter.drawText(QPoint(origin.x(), int(y)), lines[i]);
}

namespace {

// The ink of one character drawn without smoothing: pixels relative to the pen position on the
// baseline, and how far the pen moves on.
struct CellGlyph {
    int advance = 0;
    std::vector<QPoint> ink;
};

// Draws a text's few distinct characters once each and then copies their ink: shaping a long
// line glyph by glyph costs several times more. Only where that gives exactly the pixels of
// drawLinesShaped: whole-pixel advances, ink inside the character's cell, and no character that
// changes beside another (checked on every pair of the characters, once per font).
class CellTiles {
public:
    // The tiles for the characters of lines first to end - 1; null where they cannot be exact.
    static const CellTiles* forLines(const QFont& font, const QStringList& lines, qsizetype first,
                                     qsizetype end);
    void draw(QImage& image, QRgb colour, const QString& line, QPoint pen) const;
    // The pen's move over the line: its advances added up.
    int advanceOf(const QString& line) const;

private:
    bool add(const QFont& font, QChar c);
    template <typename Use> void forEachGlyph(const QString& line, Use use) const;
    bool pairsExact(const QFont& font, const QString& chars) const;

    static constexpr size_t kMaxTiles = 400;
    // The checks draw every pair of characters: at text art's sizes once and at once, at a
    // settings file's largest size gigabytes for minutes. Up to the font dialog's 72 points.
    static constexpr int kMaxHeight = 128;
    std::unordered_map<char16_t, CellGlyph> m_glyphs;
    QString m_checked; // characters whose pairs drew exactly
    QString m_refused; // characters that need shaping
};

QImage whiteImage(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool CellTiles::add(const QFont& font, QChar c) {
    if (c.isSurrogate() || c.unicode() < 0x20 || c.category() == QChar::Mark_NonSpacing)
        return false;
    const QFontMetrics fm(font);
    const QFontMetricsF fmf(font);
    CellGlyph g;
    g.advance = fm.horizontalAdvance(c);
    if (fmf.horizontalAdvance(c) != g.advance || g.advance <= 0) return false;
    // Drawn with room around the cell, so that ink beyond it shows.
    const int margin = fm.height();
    QImage img = whiteImage(QSize(g.advance + 2 * margin, 3 * fm.height()));
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(QPoint(margin, margin + fm.ascent()), QString(c));
    }
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            const QPoint at(x - margin, y - margin - fm.ascent());
            if (at.x() < 0 || at.x() >= g.advance || at.y() < -fm.ascent() ||
                at.y() >= fm.height() - fm.ascent())
                return false;
            g.ink.push_back(at);
        }
    }
    m_glyphs.emplace(c.unicode(), std::move(g));
    return true;
}

// Text art repeats characters in runs: each glyph of a line is looked up once a run.
template <typename Use> void CellTiles::forEachGlyph(const QString& line, Use use) const {
    char16_t last = 0;
    const CellGlyph* found = nullptr;
    for (const QChar c : line) {
        if (!found || c.unicode() != last) {
            last = c.unicode();
            found = &m_glyphs.at(last);
        }
        if (!use(*found)) return;
    }
}

void CellTiles::draw(QImage& image, QRgb colour, const QString& line, QPoint pen) const {
    const int w = image.width(), h = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    int x = pen.x();
    forEachGlyph(line, [&](const CellGlyph& g) {
        for (const QPoint& d : g.ink) {
            const int px = x + d.x(), py = pen.y() + d.y();
            if (px >= 0 && px < w && py >= 0 && py < h)
                reinterpret_cast<QRgb*>(bits + py * stride)[px] = colour;
        }
        x += g.advance;
        return x < w;
    });
}

int CellTiles::advanceOf(const QString& line) const {
    int x = 0;
    forEachGlyph(line, [&](const CellGlyph& g) {
        x += g.advance;
        return true;
    });
    return x;
}

bool CellTiles::pairsExact(const QFont& font, const QString& chars) const {
    // Each character beside every other on both sides: "a b1 a b2 ... a" for every a.
    const QFontMetrics fm(font);
    for (const QChar a : chars) {
        QString line(a);
        for (const QChar b : m_checked + chars)
            line += QString(b) + a;
        QSize size(fm.horizontalAdvance(line), fm.height());
        // Lines of these characters are then measured by adding up their advances.
        if (size.width() != advanceOf(line)) return false;
        QImage shaped = whiteImage(size), copied = whiteImage(size);
        {
            QPainter p(&shaped);
            p.setPen(Qt::black);
            p.setFont(font);
            p.drawText(QPoint(0, fm.ascent()), line);
        }
        draw(copied, qRgb(0, 0, 0), line, QPoint(0, fm.ascent()));
        if (shaped != copied) return false;
    }
    return true;
}

const CellTiles* CellTiles::forLines(const QFont& font, const QStringList& lines, qsizetype first,
                                     qsizetype end) {
    // One set per font, kept for the next rendering. The tool's workers render side by side:
    // each thread keeps its own.
    if (QFontMetrics(font).height() > kMaxHeight) return nullptr;
    thread_local std::unordered_map<QString, std::unique_ptr<CellTiles>> cache;
    std::unique_ptr<CellTiles>& tiles = cache[font.key()];
    if (!tiles) tiles = std::make_unique<CellTiles>();
    QString added;
    char16_t known = 0; // the last character found, for runs of one character
    bool anyKnown = false;
    for (qsizetype i = first; i < end; ++i) {
        for (const QChar c : lines[i]) {
            if (anyKnown && c.unicode() == known) continue;
            if (tiles->m_glyphs.count(c.unicode()) || added.contains(c)) {
                known = c.unicode();
                anyKnown = true;
                continue;
            }
            if (tiles->m_refused.contains(c)) return nullptr;
            added += c;
            // A text of many different characters (a text file) is drawn as it is: checking
            // every pair would cost more than the copies save.
            if (tiles->m_glyphs.size() + size_t(added.size()) > kMaxTiles) return nullptr;
        }
    }
    if (added.isEmpty()) return tiles.get();
    const auto refuse = [&tiles, &added](const QString& chars) -> const CellTiles* {
        for (const QChar c : added)
            tiles->m_glyphs.erase(c.unicode());
        tiles->m_refused += chars;
        return nullptr;
    };
    for (const QChar c : added)
        if (!tiles->add(font, c)) return refuse(QString(c));
    if (!tiles->pairsExact(font, added)) return refuse(added);
    tiles->m_checked += added;
    return tiles.get();
}

// The painter draws plain pixels on an image: nothing that the copies would have to follow.
QImage* plainImageOf(const QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    // A shared image would come apart from the painter's at the first write.
    if (!image->isDetached()) return nullptr;
    const QImage::Format f = image->format();
    const bool format = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                        f == QImage::Format_ARGB32_Premultiplied;
    const bool plain = format && image->devicePixelRatio() == 1 && !painter.hasClipping() &&
                       painter.deviceTransform().isIdentity() &&
                       painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                       painter.pen().style() == Qt::SolidLine &&
                       painter.pen().color().alpha() == 255 && painter.opacity() == 1.0;
    return plain ? image : nullptr;
}

} // namespace

std::optional<int> widestCopiedLine(const QFont& font, const QStringList& lines) {
    const CellTiles* tiles = CellTiles::forLines(font, lines, 0, lines.size());
    if (!tiles) return std::nullopt;
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, tiles->advanceOf(line));
    return widest;
}

bool copiesCharacters(const QFont& font, const QString& text) {
    const QStringList lines = textLines(text);
    return CellTiles::forLines(font, lines, 0, lines.size()) != nullptr;
}

void drawLines(QPainter& painter, const QFont& font, const QStringList& lines, qsizetype first,
               qsizetype end, QPoint origin) {
    QImage* image = plainImageOf(painter);
    const CellTiles* tiles = image ? CellTiles::forLines(font, lines, first, end) : nullptr;
    if (!tiles) {
        drawLinesShaped(painter, font, lines, first, end, origin);
        return;
    }
    painter.setFont(font);
    const QFontMetrics fm(font);
    const QRgb colour = painter.pen().color().rgba();
    qint64 y = origin.y() + fm.ascent() + qint64(first) * fm.height();
    for (qsizetype i = first; i < end && y <= INT_MAX; ++i, y += fm.height())
        if (!lines[i].isEmpty()) tiles->draw(*image, colour, lines[i], QPoint(origin.x(), int(y)));
}

namespace {

// The text drawn black on white at its measured size; a null image when it has no size.
QImage drawnBlackOnWhite(const QFont& font, const QString& text) {
    const QSize size = measureText(font, text);
    if (size.isEmpty()) return {};
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    drawText(p, font, text);
    return img;
}

} // namespace

qint64 darknessOf(const QFont& font, const QString& unit) {
    const QImage img = drawnBlackOnWhite(font, unit);
    qint64 count = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0) ++count;
    }
    return count;
}

std::optional<engine::GlyphBitmap> glyphBitmap(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    for (const char32_t c : text.toUcs4())
        if (!fm.inFontUcs4(c)) return std::nullopt;
    const QImage img = drawnBlackOnWhite(font, text);
    if (img.isNull()) return std::nullopt;
    engine::GlyphBitmap g{img.width(), img.height(), {}};
    g.ink.reserve(size_t(img.width()) * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            g.ink.push_back(1.f - float(qGray(row[x])) / 255.f);
    }
    return g;
}

engine::GlyphPort viewGlyphPort() {
    return [](const QString& fontName, int fontSize, const QString& text) {
        return glyphBitmap(viewFont(fontName, fontSize), text);
    };
}

} // namespace zumbrel::platform
