#include "platform/messenger.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace zumbrel::platform {

MsgIcon iconFor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return MsgIcon::Warning;
    case MessageKind::Error:
        return MsgIcon::Error;
    case MessageKind::Plain:
        break;
    }
    return MsgIcon::None;
}

MsgAnswer BoxMessenger::showFor(QWidget* owner, const QString& text, MsgIcon icon,
                                MsgButtons buttons) {
    // A window manager raises a box's owner with it and hands the focus back to the owner: a
    // box owned by the main window would bury the text view under it.
    // On the heap: a window closed while its box is open (the system ending the program) deletes
    // its children, the box among them, when the box's own event loop runs its deferred deletes.
    const QPointer<QMessageBox> box = new QMessageBox(owner ? owner->window() : m_parent);
    box->setWindowTitle(QStringLiteral("Zumbrel"));
    box->setText(text);
    switch (icon) {
    case MsgIcon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Ok);
        break;
    case MsgButtons::YesNoDefaultNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
        break;
    case MsgButtons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        break;
    }
    // Qt's own texts for the buttons: a desktop theme would give its own, in its language.
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Cancel"},
        {QMessageBox::Yes, "&Yes"},
        {QMessageBox::No, "&No"}};
    for (const auto& [id, label] : texts)
        if (QAbstractButton* b = box->button(id))
            b->setText(QCoreApplication::translate("QPlatformTheme", label));
    const int answer = box->exec();
    delete box.data();
    switch (answer) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return buttons == MsgButtons::OkCancel ? MsgAnswer::Cancel : MsgAnswer::Ok;
    }
}

} // namespace zumbrel::platform
