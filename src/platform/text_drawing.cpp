#include "platform/text_drawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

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

namespace {

// Lines of a text: the pieces between CR LF.
QStringList textLines(const QString& text) {
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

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
    painter.setFont(font);
    const QFontMetrics fm(font);
    const QStringList lines = textLines(text);
    int y = origin.y() + fm.ascent();
    for (const QString& line : lines) {
        if (!line.isEmpty()) painter.drawText(QPoint(origin.x(), y), line);
        y += fm.height();
    }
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
