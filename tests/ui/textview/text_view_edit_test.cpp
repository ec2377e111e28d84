/*
 * Drives the text view's Edit menu actions, drops and settings dialogs through the launcher, then
 * reads the result back from the view's text, the picture in picCopyBuf, the clipboard, the window
 * title and state.TextPath. Most tests save an earlier picture or text and compare against it
 * after an action, so a change to an action's side effects shows up as a mismatch. Dialogs run
 * through the services.runDialog hook, so each test decides whether a dialog is cancelled or
 * accepted and which controls are clicked first.
 */
#include "dialogs/fom_color_set.h"
#include "dialogs/fom_font_set.h"
#include "text_view_fixture.h"
#include "textview/text_view_widgets.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace zumbrel;
using test::TextViewTest;

TEST_F(TextViewTest, CutAndPasteRoundTripTheWholeText) {
    const QString p = path("a.txt");
    writeBytes(p, "AB\r\nCD");
    launcher.loadTextFile(p);
    // Saved so that pasting the same text back can be compared pixel for pixel with the first
    // rendering.
    const QImage before = view()->picCopyBuf->picture();
    view()->mnuEditCut->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AB\r\nCD"));
    EXPECT_FALSE(view()->picCopyBuf->hasPicture());
    view()->mnuEditPaste->trigger();
    EXPECT_EQ(view()->viewText(), QStringLiteral("AB\r\nCD"));
    EXPECT_EQ(view()->picCopyBuf->picture(), before);
    // Cut and paste leave the file link alone: the title and state.TextPath still name a.txt.
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("a.txt - Text View"));
    EXPECT_EQ(state.TextPath, p);

    // Paste keeps the text as it came; only a picture on the clipboard changes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\n\r\ny\r\n"));
    view()->mnuEditPaste->trigger();
    EXPECT_EQ(view()->viewText(), QStringLiteral("x\r\n\r\ny\r\n"));
    // An image on the clipboard gives Paste no text, so the view keeps the blank-line text from
    // the previous paste.
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(img);
    view()->mnuEditPaste->trigger();
    EXPECT_EQ(view()->viewText(), QStringLiteral("x\r\n\r\ny\r\n"));

    view()->mnuEditCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x\r\n\r\ny\r\n"));
}

TEST_F(TextViewTest, CopyAsPictureGivesTheRendering) {
    converted = QImage(3, 3, QImage::Format_RGB32);
    converted.fill(Qt::blue);
    state.settings.ForeColor = settings::PictureColor;
    launcher.showText(QStringLiteral("##\r\n@@"));
    view()->mnuEditPicCopy->trigger();
    // The clipboard image is converted first so that a format change on the way through the
    // clipboard does not fail the comparison.
    const QImage got = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(got.size(), view()->picCopyBuf->picture().size());
    EXPECT_EQ(got, view()->picCopyBuf->picture());
    // With ForeColor set to settings::PictureColor, at least one pure blue pixel must appear,
    // tying the rendering to the 3x3 blue image in converted.
    bool blue = false;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            blue = blue || got.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(blue);

    // The marker text shows that a refused picture copy writes nothing to the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    launcher.showText(QString());
    view()->mnuEditPicCopy->trigger();
    EXPECT_EQ(messenger.lastText(), QString::fromUtf8("画像形式のコピーはできません"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

TEST_F(TextViewTest, DropReadsOnlyTheFirstFile) {
    launcher.showText(QStringLiteral("x"));
    writeBytes(path("1.txt"), "one");
    writeBytes(path("2.txt"), "two");
    QMimeData data;
    // Only 1.txt is read; 3.txt is never written, so reading any file past the first would fail.
    data.setUrls({QUrl::fromLocalFile(path("1.txt")), QUrl::fromLocalFile(path("2.txt")),
                  QUrl::fromLocalFile(path("3.txt"))});
    // Enter makes the viewport the drop target, as a real drag does.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view()->picView, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view()->picView, &drop);
    EXPECT_EQ(view()->viewText(), QStringLiteral("one"));
    EXPECT_EQ(state.TextPath, path("1.txt"));

    // Data without a file list reads the current file again.
    writeBytes(path("1.txt"), "uno");
    QMimeData text;
    text.setText(QStringLiteral("ignored"));
    dropData(text);
    EXPECT_EQ(view()->viewText(), QStringLiteral("uno"));

    data.setUrls({QUrl::fromLocalFile(path("gone.txt"))});
    dropData(data);
    EXPECT_EQ(messenger.lastText(),
              path("gone.txt") + QString::fromUtf8(" ファイルは存在しません。"));
    EXPECT_EQ(view()->viewText(), QStringLiteral("uno"));
    EXPECT_EQ(state.TextPath, path("1.txt"));
}

// A drop is taken as a copy whatever the source proposes: a source that honours Move deletes
// the user's file. A source that offers only Move is refused.
TEST_F(TextViewTest, DropsAreTakenAsCopies) {
    launcher.showText(QStringLiteral("x"));
    writeBytes(path("1.txt"), "one");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("1.txt"))});
    const auto both = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), both, &data, Qt::LeftButton, Qt::ShiftModifier);
    // With both actions offered and Shift held, the proposed action is Move; this checks that
    // premise so the Copy checks below really test something.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(view()->picView, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), both, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view()->picView, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(view()->viewText(), QStringLiteral("one"));

    writeBytes(path("2.txt"), "two");
    data.setUrls({QUrl::fromLocalFile(path("2.txt"))});
    // The event offers only Move, so the view must refuse it and keep the text read earlier.
    QDropEvent moveOnly(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view()->picView, &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
    EXPECT_EQ(view()->viewText(), QStringLiteral("one"));
}

TEST_F(TextViewTest, MarginRemovalRedrawsFromTheMenuShortcut) {
    // Margin removal example: "   ab  " has 3 leading spaces and "    c" has 4, so 3 columns go,
    // which leaves "ab" and " c". The blank first line, the trailing spaces and the final \x1A
    // line are all dropped.
    launcher.showText(QStringLiteral("\r\n   ab  \r\n    c\r\n\x1A"));
    // The window is made active so that the Ctrl+D key click reaches the menu shortcut.
    QApplication::setActiveWindow(view());
    QTest::keyClick(view(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(view()->viewText(), QStringLiteral("ab\r\n c"));
    EXPECT_EQ(view()->picCopyBuf->picture().size(),
              platform::renderText(QStringLiteral("ab\r\n c"), state.settings, {})->size());
}

TEST_F(TextViewTest, FontAndColourDialogsApplyOrLeaveTheSettings) {
    launcher.showText(QStringLiteral("##"));
    const QImage before = view()->picCopyBuf->picture();
    int runs = 0;
    // Cancelled: redrawn, unchanged.
    services.runDialog = [&](QDialog& d) {
        ++runs;
        d.reject();
        return int(QDialog::Rejected);
    };
    view()->mnuEditFont->trigger();
    view()->mnuEditColor->trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(view()->picCopyBuf->picture(), before);

    // Each dialog is told apart by its type; the result set by cmdExit's click is passed back as
    // the dialog's outcome.
    services.runDialog = [](QDialog& d) {
        if (auto* f = dynamic_cast<dialogs::fomFontSet*>(&d)) {
            f->cboFontSize->setCurrentText(QStringLiteral("18"));
            QTest::mouseClick(f->cmdExit, Qt::LeftButton);
        }
        if (auto* c = dynamic_cast<dialogs::fomColorSet*>(&d)) {
            QTest::mouseClick(c->optBackColor[10], Qt::LeftButton);
            QTest::mouseClick(c->cmdExit, Qt::LeftButton);
        }
        return d.result();
    };
    view()->mnuEditFont->trigger();
    EXPECT_EQ(state.settings.FontSize, 18);
    // An 18-point font makes each line taller, so the whole picture grows in height.
    EXPECT_GT(view()->picCopyBuf->picture().height(), before.height());
    view()->mnuEditColor->trigger();
    EXPECT_EQ(state.settings.BackColor, 0x00000000);
    const QImage after = view()->picCopyBuf->picture();
    // The top-right pixel is a background sample and must now be black.
    EXPECT_EQ(after.pixel(after.width() - 1, 0), qRgb(0, 0, 0));
}
