#include "platform/messenger.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zumbrel::platform;

namespace {

struct Seen {
    QWidget* owner = nullptr;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
};

// Shows one box, records what it looked like and answers it with its default button.
Seen showAndAnswer(BoxMessenger& m, MsgAnswer& answer) {
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.owner = box->parentWidget();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->defaultButton()->click();
    });
    answer = m.show(QStringLiteral("text"), MsgIcon::Warning, MsgButtons::YesNoDefaultNo);
    return seen;
}

} // namespace

TEST(BoxMessenger, BelongsToTheActiveWindowElseItsParent) {
    QWidget mainWindow, textView;
    mainWindow.show();
    textView.show();
    BoxMessenger m(&mainWindow);
    MsgAnswer answer = MsgAnswer::Ok;

    QApplication::setActiveWindow(&textView);
    Seen seen = showAndAnswer(m, answer);
    EXPECT_EQ(seen.owner, &textView);
    EXPECT_EQ(seen.title, QStringLiteral("Zumbrel"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(answer, MsgAnswer::No); // No is the default

    QApplication::setActiveWindow(nullptr);
    seen = showAndAnswer(m, answer);
    EXPECT_EQ(seen.owner, &mainWindow);
}
