#include "platform/text_drawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <climits>

namespace zumbrel::platform {

QFont viewFont(const QString& family, int pointSize) {
    QFont f(family);
    // Points to pixels at the usual 96 dpi, independent of the device drawn on.
    f.setPixelSize(qMax(1, qRound(pointSize * 96.0 / 72.0)));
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

QSize measureText(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    const QStringList lines = textLines(text);
    int width = 0;
    for (const QString& line : lines)
        width = qMax(width, fm.horizontalAdvance(line));
    const qint64 height = qint64(lines.size()) * fm.height();
    return {width, int(qMin<qint64>(height, INT_MAX))};
}

void drawText(QPainter& painter, const QFont& font, const QString& text, QPoint origin) {
    const QStringList lines = textLines(text);
    drawLines(painter, font, lines, 0, lines.size(), origin);
}

void drawLines(QPainter& painter, const QFont& font, const QStringList& lines, qsizetype first,
               qsizetype end, QPoint origin) {
    painter.setFont(font);
    const QFontMetrics fm(font);
    qint64 y = origin.y() + fm.ascent() + qint64(first) * fm.height();
    for (qsizetype i = first; i < end && y <= INT_MAX; ++i, y += fm.height())
        if (!lines[i].isEmpty()) painter.drawText(QPoint(origin.x(), int(y)), lines[i]);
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
