#include "main_fixture.h"

#include "mainwindow/tone_slider.h"
#include "platform/twips.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using zumbrel::test::MainFixture;

// Both thumbs' triangles stand out from the face around them: the white one of the high thumb
// too, which vanished on a near-white face.
TEST_F(MainFixture, SliderTrianglesAreVisible) {
    start();
    const struct {
        int index;
        QRgb colour;
    } thumbs[] = {{0, qRgb(0, 0, 0)}, {1, qRgb(255, 255, 255)}};
    for (const auto& t : thumbs) {
        const QImage img =
            w->picSlider->button(t.index)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Around the centred 5 x 7 picture only: the style's own edges are not the mark.
        QRect around(0, 0, 9, 11);
        around.moveCenter(img.rect().center());
        int marks = 0, weakEdges = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if ((img.pixel(x, y) & 0xFFFFFF) != (t.colour & 0xFFFFFF)) continue;
                ++marks;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QColor n(img.pixel(x + d.x(), y + d.y()));
                    if (n.rgb() != QColor(t.colour).rgb() &&
                        qAbs(n.lightness() - QColor(t.colour).lightness()) < 48)
                        ++weakEdges;
                }
            }
        }
        EXPECT_GE(marks, 16) << t.index; // the 5 x 7 triangle
        EXPECT_EQ(weakEdges, 0) << t.index;
    }
}

TEST_F(MainFixture, SliderButtonsAreDraggedIntoTheirBounds) {
    start();
    ToneSlider* s = w->picSlider;
    QWidget* low = s->button(0);
    QWidget* high = s->button(1);
    // Low button dragged far right pushes the high one to the end.
    test::mouse(low, QEvent::MouseButtonPress, {3, 5}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(low, QEvent::MouseMove, {3 + 500, 5}, Qt::NoButton, Qt::LeftButton);
    test::mouse(low, QEvent::MouseButtonRelease, {3, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s->model().left(1), 2055 - 180 - 1);
    EXPECT_EQ(s->model().left(0), 2055 - 180 - 1 - 180);
    // The high button dragged far left pushes the low one to 0.
    test::mouse(high, QEvent::MouseButtonPress, {3, 5}, Qt::LeftButton, Qt::LeftButton);
    test::mouse(high, QEvent::MouseMove, {3 - 500, 5}, Qt::NoButton, Qt::LeftButton);
    test::mouse(high, QEvent::MouseButtonRelease, {3 - 500, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s->model().left(0), 0);
    EXPECT_EQ(s->model().left(1), 180);
    EXPECT_EQ(w->txtSlider[0]->text(), "0");
    EXPECT_EQ(w->txtSlider[1]->text(), "1");
    EXPECT_EQ(high->x(), s->contentsRect().left() + 12);
    // A move with the right button held moves nothing.
    test::mouse(high, QEvent::MouseMove, {100, 5}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(s->model().left(1), 180);
}

// Tab reaches the thumbs; the arrow keys move the focused one a step of the shown 0..100, ten
// with Shift, pushing the other as a drag does.
TEST_F(MainFixture, SliderThumbsTakeTheFocusByTabAndStepByKeys) {
    start();
    w->activateWindow();
    ToneSlider* s = w->picSlider;
    QWidget* low = s->button(0);
    QWidget* high = s->button(1);
    w->txtWidth->setFocus();
    for (int i = 0; i < 20 && QApplication::focusWidget() != low; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), low);
    QTest::keyClick(low, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), high);

    QSignalSpy viewed(s, &ToneSlider::viewed);
    struct Case {
        QWidget* thumb;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *low, *high; // what the boxes show afterwards
    };
    const Case cases[] = {
        {low, Qt::Key_Right, Qt::NoModifier, "1", "100"},
        {low, Qt::Key_Up, Qt::ShiftModifier, "11", "100"},
        {low, Qt::Key_Left, Qt::NoModifier, "10", "100"},
        {high, Qt::Key_Down, Qt::ShiftModifier, "10", "90"},
        {high, Qt::Key_Left, Qt::NoModifier, "10", "89"},
        {high, Qt::Key_Right, Qt::NoModifier, "10", "90"},
    };
    for (const Case& c : cases) {
        QTest::keyClick(c.thumb, c.key, c.mods);
        EXPECT_EQ(w->txtSlider[0]->text(), c.low) << c.key;
        EXPECT_EQ(w->txtSlider[1]->text(), c.high) << c.key;
    }
    EXPECT_EQ(viewed.size(), std::size(cases));
    EXPECT_EQ(w->txtSlider[0]->text(), s->model().lowText());
    EXPECT_EQ(low->x(), s->contentsRect().left() + platform::twipsToPixelsX(s->model().left(0)));
    EXPECT_EQ(QApplication::focusWidget(), high) << "the arrows never move the focus";
}
