#include "messages/messages.h"
#include "platform/system_colors.h"
#include "platform/text_drawing.h"
#include "platform/text_renderer.h"

#include <gtest/gtest.h>

using namespace zumbrel;
using platform::fitsBmp;
using platform::renderText;

namespace {

settings::Settings plain(qint32 fore, qint32 back, int size = 9) {
    settings::Settings s;
    s.ForeColor = fore;
    s.BackColor = back;
    s.FontSize = qint16(size);
    return s;
}

QImage solid(QColor c, int w = 2, int h = 2) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Counts pixels of each of the given colours; others land in the last slot.
std::vector<int> histogram(const QImage& img, const std::vector<QRgb>& colours) {
    std::vector<int> n(colours.size() + 1, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            size_t i = 0;
            while (i < colours.size() && (colours[i] & 0xFFFFFF) != p)
                ++i;
            ++n[i];
        }
    return n;
}

const QString kArt = QString::fromUtf8("##@@  ＃\r\n  ..MMＷＷ\r\nxx");

} // namespace

TEST(TextRenderer, ImageHasTheMeasuredSizeAndOnlyTheTwoColours) {
    const settings::Settings s = plain(0x000000FF, 0x00FFFF00);
    const auto img = renderText(kArt, s, QImage());
    ASSERT_TRUE(img && !img->isNull());
    EXPECT_EQ(img->size(), platform::measureText(platform::viewFont(s.FontName, 9), kArt));
    const auto n = histogram(*img, {qRgb(255, 0, 0), qRgb(0, 255, 255)});
    EXPECT_GT(n[0], 20);
    EXPECT_GT(n[1], n[0]);
    EXPECT_EQ(n[2], 0); // no smoothing: text pixels are exactly the text colour
}

TEST(TextRenderer, FullWidthIsTwoHalfWidthColumnsInTheDefaultFont) {
    const settings::Settings s;
    for (int size : {9, 12}) {
        const QFont f = platform::viewFont(s.FontName, size);
        const int half = platform::measureText(f, QStringLiteral("MM")).width();
        EXPECT_GT(half, 0);
        EXPECT_EQ(platform::measureText(f, QString::fromUtf8("Ｍ")).width(), half);
        EXPECT_EQ(platform::measureText(f, QString::fromUtf8("１２３４５|")).width(),
                  platform::measureText(f, QStringLiteral("1122334455|")).width());
    }
}

TEST(TextRenderer, EmptyTextAndLineBreaksOnlyGiveNoPicture) {
    const settings::Settings s;
    for (const QString& t : {QString(), QStringLiteral("\r\n\r\n")}) {
        const auto img = renderText(t, s, QImage());
        ASSERT_TRUE(img.ok());
        EXPECT_TRUE(img->isNull());
    }
}

TEST(TextRenderer, PictureColorFillsCharactersWithTheConvertedPicture) {
    const QImage red = solid(Qt::red);
    const auto filled = renderText(kArt, plain(settings::PictureColor, 0x00FFFFFF), red);
    const auto plainBlack = renderText(kArt, plain(0x00000000, 0x00FFFFFF), QImage());
    ASSERT_TRUE(filled && plainBlack);
    // Exactly the pixels that plain black text paints are red.
    ASSERT_EQ(filled->size(), plainBlack->size());
    for (int y = 0; y < filled->height(); ++y)
        for (int x = 0; x < filled->width(); ++x) {
            const bool ink = (plainBlack->pixel(x, y) & 0xFFFFFF) == 0;
            ASSERT_EQ(filled->pixel(x, y) & 0xFFFFFF, ink ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
        }
}

// The drawing asks for the memory it will hold before making its surface: the surface, and the
// mask too when the characters take the picture's colours; refused, it draws nothing.
TEST(TextRenderer, TheDrawingAsksForItsMemoryFirst) {
    const QImage red = solid(Qt::red);
    const QSize size =
        platform::measureText(platform::viewFont(settings::Settings().FontName, 9), kArt);
    const qint64 surface = qint64(size.width()) * size.height() * 4;
    struct Case {
        settings::Settings s;
        QImage picture;
        qint64 bytes;
    };
    const QList<Case> cases = {
        {plain(0x00000000, 0x00FFFFFF), QImage(), surface},
        {plain(0x00000000, settings::PictureColor), red, surface},
        {plain(settings::PictureColor, 0x00FFFFFF), red, 2 * surface},
    };
    for (const Case& c : cases) {
        qint64 asked = 0;
        EXPECT_TRUE(renderText(kArt, c.s, c.picture, [&](qint64 b) { return asked = b, true; }));
        EXPECT_EQ(asked, c.bytes);
        const auto refused = renderText(kArt, c.s, c.picture, [](qint64) { return false; });
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message().text, msg::previewOutOfMemory);
    }
}

TEST(TextRenderer, PictureColorWithoutAPictureIsTheButtonFace) {
    const QColor face = platform::resolveColor(settings::kButtonFace);
    const auto img = renderText(kArt, plain(settings::PictureColor, 0x00000000), QImage());
    ASSERT_TRUE(img);
    const auto n = histogram(*img, {face.rgb(), qRgb(0, 0, 0)});
    EXPECT_GT(n[0], 20);
    EXPECT_EQ(n[2], 0);
    const auto back = renderText(kArt, plain(0x00000000, settings::PictureColor), QImage());
    EXPECT_EQ(back->pixel(back->width() - 1, back->height() - 1), face.rgb());
}

TEST(TextRenderer, PictureBackgroundIsStretchedToTheTextExtent) {
    // Left half blue, right half green; any aspect ratio is stretched to the surface.
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(0, 0, 255));
    pic.setPixel(1, 0, qRgb(0, 255, 0));
    const QString text = QStringLiteral("          \r\n          \r\nX");
    const auto img = renderText(text, plain(0x000000FF, settings::PictureColor), pic);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img->pixel(img->width() - 1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(img->pixel(img->width() / 4, img->height() / 3), qRgb(0, 0, 255));
    const auto n = histogram(*img, {qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 0, 0)});
    EXPECT_GT(n[2], 0); // the "X" in red over the picture
    EXPECT_EQ(n[3], 0);

    // Both colours the picture: the characters cannot be seen.
    const auto both = renderText(text, plain(settings::PictureColor, settings::PictureColor), pic);
    const auto m = histogram(*both, {qRgb(0, 0, 255), qRgb(0, 255, 0)});
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[0], m[1]);
}

TEST(TextRenderer, OversizedSurfacesAreRefusedNotAttempted) {
    const settings::Settings big = plain(0x00000000, 0x00FFFFFF, 72);
    // Too wide for one side, and too many bytes although each side fits.
    const Outcome<QImage> wide = renderText(QString(400000, u'M'), big, QImage());
    ASSERT_FALSE(wide.ok());
    // The refusal carries the preview's memory warning, with the warning sign.
    EXPECT_EQ(wide.message(), (Message{msg::previewOutOfMemory, MessageKind::Warning}));
    QStringList lines(300, QString(400, u'M'));
    EXPECT_FALSE(renderText(lines.join(QStringLiteral("\r\n")), big, QImage()).ok());
    EXPECT_TRUE(renderText(QString(300, u'M'), big, QImage()).ok());
}

// Texts beyond 32767 pixels on a side are drawn whole (3000 lines of 20 columns at 9 points is
// 18 KB of text): the last line is drawn exactly as the first, and so is the far end of a line
// longer than 32767 pixels.
TEST(TextRenderer, LongTextsAreDrawnToTheirEnd) {
    const settings::Settings s = plain(0x00000000, 0x00FFFFFF);
    const QString row = QStringLiteral("#@M. x#@M. x#@M. x#@");
    const auto tall = renderText(QStringList(3000, row).join(QStringLiteral("\r\n")), s, QImage());
    ASSERT_TRUE(tall && !tall->isNull());
    const auto one = renderText(row, s, QImage());
    ASSERT_TRUE(one);
    ASSERT_GT(tall->height(), 32767);
    ASSERT_EQ(tall->height(), 3000 * one->height());
    EXPECT_EQ(tall->copy(0, tall->height() - one->height(), one->width(), one->height()), *one);
    EXPECT_EQ(tall->copy(0, 0, one->width(), one->height()), *one);

    const auto wide = renderText(row.repeated(400), s, QImage());
    ASSERT_TRUE(wide && !wide->isNull());
    ASSERT_GT(wide->width(), 32767);
    const int w = one->width();
    EXPECT_EQ(wide->copy(wide->width() - w, 0, w, one->height()), *one);
}

TEST(TextRenderer, BmpLimitsAreThoseOfTheFormat) {
    EXPECT_TRUE(fitsBmp(QSize(1, 1)));
    EXPECT_TRUE(fitsBmp(QSize(120, 36000)));
    EXPECT_TRUE(fitsBmp(QSize(16384, 16384)));  // 768 MiB of rows
    EXPECT_FALSE(fitsBmp(QSize(40000, 40000))); // 4.5 GB: beyond the 32-bit file size
    EXPECT_FALSE(fitsBmp(QSize(16777215, 16777215)));
    EXPECT_FALSE(fitsBmp(QSize(0, 10)));
}

// On a screen scaled by 2 the text is drawn at twice the resolution, not enlarged pixel by pixel;
// it covers the same area.
TEST(TextRenderer, AScaledScreenGetsTheTextAtItsResolution) {
    const platform::SurfaceStyle style = platform::styleOf(plain(0x00000000, 0x00FFFFFF));
    const auto one = platform::renderText(kArt, style, QImage());
    const auto two = platform::renderText(kArt, style, QImage(), 2);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(two->size(), one->size() * 2);
    EXPECT_EQ(two->devicePixelRatio(), 2);
    EXPECT_NE(*two, one->scaled(one->size() * 2).convertToFormat(two->format()));
    const auto n = histogram(*two, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
    EXPECT_GT(n[0], 80);
    EXPECT_EQ(n[2], 0); // still only the two colours
}

TEST(TextRenderer, AFormerRenderingOfTheSameSizeIsDrawnOnAgainWholly) {
    const platform::SurfaceStyle style = platform::styleOf(plain(0x000000FF, 0x00FFFF00));
    const QImage fresh = *renderText(kArt, style, QImage());
    QImage dirty = fresh.copy();
    dirty.fill(Qt::green); // what the former text left must not show through
    const uchar* memory = dirty.constBits();
    const QImage again = *renderText(kArt, style, QImage(), 1, std::move(dirty));
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(again.constBits(), memory);
}

TEST(TextRenderer, ARenderingInStepsIsTheWholeRendering) {
    QStringList rows;
    for (int y = 0; y < 150; ++y)
        rows << QString(120, QChar(u"#@X7/:. "[y % 8]));
    const QString big = rows.join(QStringLiteral("\r\n"));
    const QString texts[] = {kArt, {}, QStringLiteral("\r\n\r\n"), big, QString(400000, u'M')};
    const platform::SurfaceStyle styles[] = {platform::styleOf(plain(0x000000FF, 0x00FFFF00)),
                                             platform::styleOf(settings::Settings())};
    for (const platform::SurfaceStyle& style : styles)
        for (const QString& text : texts) {
            const auto whole = renderText(text, style, QImage());
            for (const bool recycle : {false, true}) {
                QImage dirty = whole && !whole->isNull() ? whole->copy() : QImage();
                dirty.fill(Qt::green);
                platform::SteppedRender r(text, style, recycle ? dirty : QImage());
                int steps = 1;
                while (!r.step(0))
                    ++steps;
                ASSERT_EQ(r.result().has_value(), whole.ok()) << text.size();
                if (whole) {
                    EXPECT_EQ(*r.result(), *whole) << text.size() << " " << recycle;
                }
                if (text == big) {
                    EXPECT_GT(steps, 100); // a line or a band of rows a step
                }
            }
        }
    EXPECT_FALSE(platform::rendersInSteps(platform::styleOf(plain(settings::PictureColor, 0)),
                                          solid(Qt::red)));
    EXPECT_TRUE(
        platform::rendersInSteps(platform::styleOf(plain(settings::PictureColor, 0)), QImage()));
}
