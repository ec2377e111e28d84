// The help window: the manual, shown in a window of the program's own.
#pragma once

#include "engine/outcome.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QTextBrowser;

namespace zumbrel::dialogs {

struct Manual {
    QString path;
    QString text;
};

// The manual from the first of places that holds it; a message naming every place looked at, or
// the file that is there but cannot be read.
Outcome<Manual> readManual(const QStringList& places);

// Modeless; Esc, Ctrl+W or 閉じる close it.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(const Manual& manual, QWidget* parent = nullptr);
    QTextBrowser* txtManual;
};

} // namespace zumbrel::dialogs
