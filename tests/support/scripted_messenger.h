// A Messenger for tests: records every message and answers from a script.
#pragma once

#include "platform/messenger.h"

#include <QList>
#include <QString>

namespace zumbrel::test {

struct ShownMessage {
    QString text;
    platform::MsgIcon icon;
    platform::MsgButtons buttons;
    QWidget* owner = nullptr; // null: the main window
};

class ScriptedMessenger : public platform::Messenger {
public:
    // Answers given in order; when the script runs out, Ok (or Yes/No default No as No).
    QList<platform::MsgAnswer> answers;
    QList<ShownMessage> shown;

    using Messenger::showFor;
    platform::MsgAnswer showFor(QWidget* owner, const QString& text, platform::MsgIcon icon,
                                platform::MsgButtons buttons) override;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

} // namespace zumbrel::test
