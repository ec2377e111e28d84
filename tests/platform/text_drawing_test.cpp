#include "platform/text_drawing.h"

#include "command/convert_session.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zumbrel::platform;

TEST(TextDrawing, DefaultFontIsJapaneseMonospaceTwoToOne) {
    const QFont f = viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("IPAGothic"));
    const QFontMetrics fm(f);
    const int half = fm.horizontalAdvance(QStringLiteral("#"));
    EXPECT_GT(half, 0);
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("圏")), 2 * half);
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8("　")), 2 * half);
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("ab")), 2 * half);
}

TEST(TextDrawing, MeasuresLinesAtCrLf) {
    const QFont f = viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    const QFontMetrics fm(f);
    const int half = fm.horizontalAdvance(QStringLiteral("#"));
    EXPECT_EQ(measureText(f, QStringLiteral("ab\r\nabcd\r\nx")), QSize(4 * half, 3 * fm.height()));
    EXPECT_EQ(measureText(f, QStringLiteral("a\nb")).height(), fm.height()); // LF alone is no break
    EXPECT_EQ(measureText(f, QStringLiteral("")).width(), 0);
}

TEST(TextDrawing, DrawsEachLineOneLineHeightDown) {
    const QFont f = viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    const QSize size = measureText(f, QStringLiteral("#\r\n\r\n#"));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    drawText(p, f, QStringLiteral("#\r\n\r\n#"));
    p.end();
    const int lh = QFontMetrics(f).height();
    const auto inkInRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    EXPECT_GT(inkInRows(0, lh), 0);
    EXPECT_EQ(inkInRows(lh, 2 * lh), 0);
    EXPECT_EQ(inkInRows(0, lh), inkInRows(2 * lh, 3 * lh));
    // No smoothing: every pixel is black or white.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(c == 0 || c == 0xFFFFFF);
        }
}

TEST(TextDrawing, PaletteSortWithRealFontMeasuresBlackPixels) {
    const QFont font = zumbrel::platform::viewFont(QString::fromUtf8("ＭＳ ゴシック"), 9);
    const zumbrel::engine::DarknessMeter meter = [&](const QString& u) {
        return darknessOf(font, u);
    };
    EXPECT_EQ(meter(QStringLiteral(" ")), 0);
    EXPECT_GT(meter(QStringLiteral("#")), meter(QStringLiteral(".")));
    EXPECT_GT(meter(QString::fromUtf8("圏")), meter(QString::fromUtf8("．")));
    const QString sorted = *zumbrel::command::TextToneSort(QStringLiteral(" .:#"), false, meter);
    EXPECT_EQ(sorted.front(), u'#');
    EXPECT_EQ(sorted.back(), u' ');
}
