// Message boxes: one interface, so that windows show and tests script them alike.
#pragma once

#include "engine/outcome.h"

#include <QString>

class QWidget;

namespace zumbrel::platform {

enum class MsgIcon { None, Warning, Error, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNoDefaultNo, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class Messenger {
public:
    virtual ~Messenger() = default;
    // A message about the main window's work.
    MsgAnswer show(const QString& text, MsgIcon icon = MsgIcon::None,
                   MsgButtons buttons = MsgButtons::Ok) {
        return showFor(nullptr, text, icon, buttons);
    }
    // A core message, its kind as the icon.
    MsgAnswer show(const Message& m) {
        return show(m.text, m.kind == MessageKind::Warning ? MsgIcon::Warning
                            : m.kind == MessageKind::Error ? MsgIcon::Error
                                                           : MsgIcon::None);
    }
    // A message about owner's work: the box belongs to that window, stays over it and gives the
    // focus back to it when it closes. A null owner means the main window.
    virtual MsgAnswer showFor(QWidget* owner, const QString& text, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
};

// Modal message boxes with the caption "Zumbrel", owned by the window they are about (the
// active window may be another one: a message raised at start-up or after a drop).
class BoxMessenger : public Messenger {
public:
    explicit BoxMessenger(QWidget* mainWindow = nullptr) : m_parent(mainWindow) {}
    void setParent(QWidget* mainWindow) { m_parent = mainWindow; }
    MsgAnswer showFor(QWidget* owner, const QString& text, MsgIcon icon,
                      MsgButtons buttons) override;

private:
    QWidget* m_parent;
};

} // namespace zumbrel::platform
