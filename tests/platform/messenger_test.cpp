#include "platform/messenger.h"
#include "platform/qt_translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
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
Seen showAndAnswer(BoxMessenger& m, QWidget* owner, MsgAnswer& answer) {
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
    answer = m.showFor(owner, QStringLiteral("text"), MsgIcon::Warning, MsgButtons::YesNoDefaultNo);
    return seen;
}

} // namespace

// A box belongs to the window it is about, whichever window is active: a message of the text
// view raised while the main window is active must not bring the main window over the view.
TEST(BoxMessenger, BelongsToItsOwnerElseTheMainWindow) {
    QWidget mainWindow, textView;
    auto* viewChild = new QWidget(&textView);
    mainWindow.show();
    textView.show();
    BoxMessenger m(&mainWindow);
    MsgAnswer answer = MsgAnswer::Ok;

    QApplication::setActiveWindow(&mainWindow);
    Seen seen = showAndAnswer(m, viewChild, answer);
    EXPECT_EQ(seen.owner, &textView);
    EXPECT_EQ(seen.title, QStringLiteral("Zumbrel"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(answer, MsgAnswer::No); // No is the default

    QApplication::setActiveWindow(&textView);
    seen = showAndAnswer(m, nullptr, answer);
    EXPECT_EQ(seen.owner, &mainWindow);
}

// Qt's own texts follow the program's language: the standard buttons read in Japanese.
TEST(BoxMessenger, StandardButtonsAreJapanese) {
    QTranslator* japanese = installQtTranslations(*qApp);
    ASSERT_NE(japanese, nullptr) << "Qt's Japanese translations are not installed";
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            texts.append(b->text());
        box->defaultButton()->click();
    });
    BoxMessenger().show(QStringLiteral("text"), MsgIcon::None, MsgButtons::YesNo);
    QCoreApplication::removeTranslator(japanese);
    delete japanese;
    ASSERT_EQ(texts.size(), 2);
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains(QStringLiteral("Yes")) || t.contains(QStringLiteral("No")))
            << qPrintable(t);
        EXPECT_TRUE(t.contains(QString::fromUtf8("はい")) ||
                    t.contains(QString::fromUtf8("いいえ")))
            << qPrintable(t);
    }
}

// A message's kind decides its sign, in every window: a refusal must not look like a note.
TEST(BoxMessenger, KindGivesTheSign) {
    const struct {
        zumbrel::MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {{zumbrel::MessageKind::Plain, QMessageBox::NoIcon},
                 {zumbrel::MessageKind::Warning, QMessageBox::Warning},
                 {zumbrel::MessageKind::Error, QMessageBox::Critical}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QMessageBox::Icon icon = QMessageBox::Question;
        QString text;
        QTimer::singleShot(0, [&icon, &text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        BoxMessenger().show(zumbrel::Message{QStringLiteral("text"), c.kind});
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(text, QStringLiteral("text"));
    }
}

// The system ending the program closes the windows while a box is open: the owner deleted by
// the box's own event loop takes the box with it, and the question stays unanswered.
TEST(BoxMessenger, AnOwnerDeletedWhileItsBoxIsOpenEndsTheBox) {
    QPointer<QWidget> owner = new QWidget;
    owner->show();
    QTimer::singleShot(0, owner, [&owner] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        owner->deleteLater();
    });
    const MsgAnswer answer =
        BoxMessenger().showFor(owner, QStringLiteral("text"), MsgIcon::Question, MsgButtons::YesNo);
    EXPECT_TRUE(owner.isNull());
    EXPECT_NE(answer, MsgAnswer::Yes);
}
