// Message boxes: one interface, so that windows show and tests script them alike.
#pragma once

#include <QString>

class QWidget;

namespace zumbrel::platform {

enum class MsgIcon { None, Warning, Error, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNoDefaultNo, YesNo };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class Messenger {
public:
    virtual ~Messenger() = default;
    virtual MsgAnswer show(const QString& text, MsgIcon icon = MsgIcon::None,
                           MsgButtons buttons = MsgButtons::Ok) = 0;
};

// Modal message boxes with the caption "Zumbrel", owned by the active window, else the parent.
class BoxMessenger : public Messenger {
public:
    explicit BoxMessenger(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    MsgAnswer show(const QString& text, MsgIcon icon, MsgButtons buttons) override;

private:
    QWidget* m_parent;
};

} // namespace zumbrel::platform
