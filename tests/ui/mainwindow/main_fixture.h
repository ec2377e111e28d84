// A main window on a temporary settings folder, scripted dialogs and a recording text view.
#pragma once

#include "dialogs/cls_com_dlg.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "platform/services.h"
#include "settings/settings.h"
#include "support/scripted_file_dialog.h"
#include "support/scripted_messenger.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zumbrel::test {

class RecordingTextView : public mainwindow::TextViewPort {
public:
    QStringList viewed, read;
    bool loaded = false;
    int closed = 0, captionResets = 0;
    void showText(const QString& text) override {
        viewed.append(text);
        loaded = true;
    }
    void loadTextFile(const QString& path) override {
        read.append(path);
        loaded = true;
    }
    bool isLoaded() const override { return loaded; }
    void closeWindow() override {
        ++closed;
        loaded = false;
    }
    void resetCaption() override { ++captionResets; }
};

// A picture big enough that a run lasts well beyond the 15 ms after which it lets events run,
// even on a fast machine: its content does not change how long the run takes.
inline QImage large() {
    QImage img(9000, 7000, QImage::Format_RGB32);
    img.fill(qRgb(90, 140, 200));
    return img;
}

inline QImage filled(int width, int height, QColor colour = Qt::gray) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

inline QString dataFile(const char* name) {
    return QStringLiteral(ZUMBREL_TEST_DATA "/") + QString::fromLatin1(name);
}

// Sends a mouse event straight to a widget: position in its pixels, the button that changed
// and the buttons held afterwards.
inline void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                  Qt::MouseButtons held) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

class MainFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    settings::AppState state;
    ScriptedMessenger messenger;
    ScriptedFileDialog fileDialog;
    QList<QUrl> openedUrls;
    platform::Services services{messenger, fileDialog,
                                [this](const QUrl& u) {
                                    openedUrls.append(u);
                                    return true;
                                },
                                [](QDialog& d) { return d.exec(); }};
    dialogs::clsComDlg comDlg{fileDialog};
    RecordingTextView textView;
    mainwindow::TextViewPort* viewPort = &textView; // the window's text view
    std::unique_ptr<mainwindow::fomMain> w;
    // The classic cases see a picture pixel for pixel, as after 等倍; nullopt keeps the zoom the
    // window reads from its settings (fit when none is kept).
    std::optional<double> zoom = 1.0;

    QString iniPath() const { return dir.filePath(QStringLiteral("Zumbrel.ini")); }

    void start(const QString& commandLine = {}, const QString& manual = {}) {
        state.IniPath = iniPath();
        w = std::make_unique<mainwindow::fomMain>(state, services, comDlg, *viewPort,
                                                  mainwindow::MainOptions{commandLine, {manual}});
        if (zoom) w->picBord->setZoomChoice(*zoom);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
    }

    settings::Settings written() const {
        settings::Settings s;
        settings::readSettingsFile(iniPath(), s);
        return s;
    }

    mainwindow::PictureBox* picture() const { return w->picBord->pictureBox(); }

    // Pastes a picture as the user does: 貼り付け with it on the clipboard.
    void paste(const QImage& picture) {
        QGuiApplication::clipboard()->setImage(picture);
        w->mnuEditPaste->trigger();
    }

    // Opens a picture as the user does: "読む" and the file chosen in the dialog.
    void open(const QString& path) {
        fileDialog.answers.append({path, 1});
        w->cmdRead->click();
    }
};

} // namespace zumbrel::test
