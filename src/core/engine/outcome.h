// The one result shape of the core: a value, or a message with its kind for the caller to show.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace zumbrel {

// How a message is shown: a plain box, or one with the warning or error sign. The windows map a
// kind to the message box's icon; the tool prints the text either way.
enum class MessageKind { Plain, Warning, Error };

struct Message {
    QString text;
    MessageKind kind = MessageKind::Plain;
    bool operator==(const Message&) const = default;
};

template <typename T> class Outcome {
public:
    Outcome(T value) : m_state(std::move(value)) {}
    Outcome(Message message) : m_state(std::move(message)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const Message& message() const { return std::get<Message>(m_state); }

private:
    std::variant<T, Message> m_state;
};

// A step that gives nothing but may be refused.
struct Done {};
using Status = Outcome<Done>;
inline Status done() {
    return Done{};
}

} // namespace zumbrel
