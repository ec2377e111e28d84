#include "platform/text_renderer.h"
#include "text_view_fixture.h"
#include "textview/font_note.h"

#include <QFontDatabase>
#include <QPushButton>

using namespace zumbrel;
using test::TextViewTest;

// A proportional font is told once, with the nearest font that keeps the columns; the art is
// drawn as the font draws it until the user takes that font.
TEST_F(TextViewTest, AProportionalFontIsToldOnceWithTheNearestCellFont) {
    if (!QFontDatabase::families().contains("IPAPGothic") ||
        !QFontDatabase::families().contains("IPAGothic"))
        GTEST_SKIP() << "needs fonts-ipafont-gothic";
    const QString art = QString::fromUtf8("iiii\r\nWWWW\r\nｱｲｳｴ");
    launcher.showText(art);
    textview::FontNote* note = view()->fontNote;
    EXPECT_FALSE(note->isVisible()) << "the default face draws in cells";
    view()->close();

    state.settings.FontName = "IPAPGothic";
    launcher.showText(art);
    note = view()->fontNote;
    ASSERT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("IPAPGothic"));
    EXPECT_EQ(note->offered(), "IPAGothic");
    EXPECT_EQ(view()->picCopyBuf->picture(), *platform::renderText(art, state.settings, {}))
        << "nothing else changes";
    QCoreApplication::processEvents();
    EXPECT_GE(view()->picView->mapTo(view(), QPoint()).y(),
              note->mapTo(view(), QPoint()).y() + note->height())
        << "the note stands over the text";

    note->closeButton()->click();
    EXPECT_FALSE(note->isVisible());
    launcher.showText(art);
    EXPECT_FALSE(note->isVisible()) << "said once";

    note->check("IPAPGothic"); // the font chosen again: closed stays closed
    EXPECT_FALSE(note->isVisible());
    note->check("IPAGothic");
    note->check("IPAPGothic");
    ASSERT_TRUE(note->isVisible()) << "a fresh choice of the font is told again";
    note->useButton()->click();
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(state.settings.FontName, "IPAGothic");
    EXPECT_EQ(view()->picCopyBuf->picture(), *platform::renderText(art, state.settings, {}));
}
