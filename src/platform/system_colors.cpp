/*
 * Turns a colour code into a QColor: a code whose top byte is 0x80 is a system reference, looked
 * up in a fixed table of palette roles and read from the palette's active group, and any other
 * code is read as 0x00BBGGRR bytes.
 */
#include "platform/system_colors.h"

#include <QGuiApplication>

namespace zumbrel::platform {
namespace {

struct SystemColor {
    quint32 code;
    QPalette::ColorRole role;
};

// Every system colour the program uses: window background, button text, button face, button
// shadow and button highlight.
constexpr SystemColor kSystemColors[] = {
    {0x80000005u, QPalette::Base},   {0x80000012u, QPalette::ButtonText},
    {0x8000000Fu, QPalette::Button}, {0x80000010u, QPalette::Dark},
    {0x80000014u, QPalette::Light},
};

bool isSystemReference(qint32 code) {
    return (quint32(code) & 0xFF000000u) == 0x80000000u;
}

bool systemColorRole(qint32 code, QPalette::ColorRole& role) {
    for (const SystemColor& c : kSystemColors) {
        if (c.code == quint32(code)) {
            role = c.role;
            return true;
        }
    }
    return false;
}

} // namespace

QColor resolveColor(qint32 code, const QPalette& palette) {
    if (isSystemReference(code)) {
        QPalette::ColorRole role = QPalette::WindowText;
        // A reference missing from the table leaves the role at WindowText, so it still gives a
        // colour.
        systemColorRole(code, role);
        return palette.color(QPalette::Active, role);
    }
    const auto v = quint32(code);
    // Only the low three bytes count: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor resolveColor(qint32 code) {
    return resolveColor(code, QGuiApplication::palette());
}

} // namespace zumbrel::platform
