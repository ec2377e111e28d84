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

qint64 darknessOf(const QFont& font, const QString& unit) {
    const QSize size = measureText(font, unit);
    if (size.isEmpty()) return 0;
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        drawText(p, font, unit);
    }
    qint64 count = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0) ++count;
    }
    return count;
}

} // namespace zumbrel::platform
