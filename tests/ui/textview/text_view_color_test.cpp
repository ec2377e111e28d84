#include "settings/live_setting.h"
#include "text_view_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <set>

using namespace zumbrel;
using test::TextViewTest;

namespace {

engine::CellColors colorsOf(int columns, std::initializer_list<QRgb> rgbs) {
    engine::CellColors c{columns, {}};
    for (const QRgb v : rgbs)
        c.rgb.append(char(qRed(v))).append(char(qGreen(v))).append(char(qBlue(v)));
    return c;
}

// The colours of the ink in columns [x0, x1) of the first line's height: all but the background.
std::set<QRgb> inkColors(const QImage& img, int x0, int x1, int lineHeight, int line = 0) {
    std::set<QRgb> found;
    for (int y = line * lineHeight; y < (line + 1) * lineHeight && y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if ((img.pixel(x, y) & 0xffffff) != 0xffffff) found.insert(img.pixel(x, y) & 0xffffff);
    return found;
}

} // namespace

TEST_F(TextViewTest, ColourTextDrawsCopiesAndSavesEachCharacterInItsCellsColour) {
    state.IniPath = path("Zumbrel.ini");
    state.settings.BackColor = 0x00FFFFFF;
    state.settings.ForeColor = 0;
    // Two lines of "  ##": the margin's colours are cut with it.
    colors = colorsOf(4, {0x111111, 0x222222, 0xff0000, 0x0000ff, //
                          0x333333, 0x444444, 0x00c000, 0xc0c000});
    launcher.showText(QStringLiteral("  ##\r\n  ##"));
    const auto shown = [&] {
        return view()->picCopyBuf->picture().convertToFormat(QImage::Format_RGB32);
    };
    const int w = shown().width() / 4, h = shown().height() / 2;
    EXPECT_EQ(inkColors(shown(), 2 * w, 3 * w, h), std::set<QRgb>{0}); // off: the text colour
    ASSERT_FALSE(view()->mnuEditColorText->isChecked());
    EXPECT_EQ(view()->mnuEditColorText->text(), QString::fromUtf8("色付き(&U)"));

    view()->mnuEditColorText->trigger();
    EXPECT_EQ(inkColors(shown(), 2 * w, 3 * w, h), std::set<QRgb>{0xff0000});
    EXPECT_EQ(inkColors(shown(), 3 * w, 4 * w, h), std::set<QRgb>{0x0000ff});
    EXPECT_EQ(inkColors(shown(), 2 * w, 3 * w, h, 1), std::set<QRgb>{0x00c000});
    // Kept beside the settings file, which stays as it was (here: not written at all).
    EXPECT_TRUE(settings::readColorText(path("ZumbrelLive.ini")));
    EXPECT_FALSE(QFile::exists(path("Zumbrel.ini")));

    view()->mnuEditResize->trigger(); // the margins go, each character keeps its colour
    ASSERT_EQ(view()->viewText(), QStringLiteral("##\r\n##"));
    EXPECT_EQ(inkColors(shown(), 0, w, h), std::set<QRgb>{0xff0000});
    EXPECT_EQ(inkColors(shown(), w, 2 * w, h, 1), std::set<QRgb>{0xc0c000});

    view()->mnuEditCopy->trigger();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->text(), QStringLiteral("##\r\n##"));
    EXPECT_TRUE(mime->html().contains(u"color:#ff0000"_qs)) << mime->html().toStdString();
    saveTo(path("art.html"));
    const QByteArray page = readBytes(path("art.html"));
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(page.contains("#0000ff"));
    EXPECT_TRUE(page.contains("background:#ffffff"));

    // A pasted text has no cells: drawn in the text colour, copied as text alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("##"));
    view()->mnuEditPaste->trigger();
    EXPECT_EQ(inkColors(shown(), 0, 2 * w, h), std::set<QRgb>{0});
    view()->mnuEditCopy->trigger();
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());

    // A full-width character: each half in its own colour.
    colors = colorsOf(2, {0xff0000, 0x0000ff});
    launcher.showText(QString::fromUtf8("■"));
    const QImage zen = shown();
    EXPECT_EQ(inkColors(zen, 0, zen.width() / 2, zen.height()), std::set<QRgb>{0xff0000});
    EXPECT_EQ(inkColors(zen, zen.width() / 2, zen.width(), zen.height()), std::set<QRgb>{0x0000ff});

    view()->mnuEditColorText->trigger();
    EXPECT_FALSE(settings::readColorText(path("ZumbrelLive.ini")));
}
