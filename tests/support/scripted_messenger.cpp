/*
 * Records each message together with its owner, then returns the next scripted answer. Once the
 * script is empty, the answer follows the buttons: Cancel for OkCancel, No for YesNoDefaultNo, Yes
 * for YesNo, and Ok for any other set.
 */
#include "support/scripted_messenger.h"

namespace zumbrel::test {

platform::MsgAnswer ScriptedMessenger::showFor(QWidget* owner, const QString& text,
                                               platform::MsgIcon icon,
                                               platform::MsgButtons buttons) {
    shown.append({text, icon, buttons, owner});
    if (!answers.isEmpty()) return answers.takeFirst();
    switch (buttons) {
    case platform::MsgButtons::OkCancel:
        return platform::MsgAnswer::Cancel;
    case platform::MsgButtons::YesNoDefaultNo:
        return platform::MsgAnswer::No;
    case platform::MsgButtons::YesNo:
        return platform::MsgAnswer::Yes;
    default:
        return platform::MsgAnswer::Ok;
    }
}

} // namespace zumbrel::test
