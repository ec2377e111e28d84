// How the windows take a drop: always as a copy.
#pragma once

#include <QDropEvent>

namespace zumbrel::platform {

// Accepts the drag or drop as a copy; a source offering only Move is refused, since a source
// that honours Move deletes the user's file once it is dropped.
inline bool acceptAsCopy(QDropEvent* e) {
    if (!(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return false;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    return true;
}

} // namespace zumbrel::platform
