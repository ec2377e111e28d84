// A text view driven offscreen: scripted messages and file dialog, a settable converted picture.
#pragma once

#include "dialogs/cls_com_dlg.h"
#include "engine/code_page.h"
#include "platform/services.h"
#include "support/scripted_file_dialog.h"
#include "support/scripted_messenger.h"
#include "textview/fom_text_view.h"
#include "textview/text_view_launcher.h"
#include "textview/text_view_widgets.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zumbrel::test {

class TextViewTest : public ::testing::Test {
protected:
    settings::AppState state;
    ScriptedMessenger messenger;
    ScriptedFileDialog files;
    platform::Services services{messenger, files, [](const QUrl&) { return false; },
                                [](QDialog& d) { return d.exec(); }};
    dialogs::clsComDlg dialog{files};
    QImage converted;
    engine::CellColors colors; // the converted text's cell colours
    textview::TextViewLauncher launcher{state, services, dialog, [this] { return converted; },
                                        [this] { return colors; }};
    QTemporaryDir dir;

    textview::fomTextView* view() { return launcher.window(); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Saves to p as "上書き保存" does once the view holds that file.
    void saveTo(const QString& p) {
        state.TextPath = p;
        view()->mnuFileSave->trigger();
    }
    // Drags data onto the viewport and drops it there as a copy.
    void dropData(const QMimeData& data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->picView, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->picView, &drop);
    }

    void writeBytes(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A text of rows lines of cols characters.
    static QString block(int cols, int rows, QChar c = u'#') {
        return QStringList(rows, QString(cols, c)).join(QStringLiteral("\r\n"));
    }
};

} // namespace zumbrel::test
