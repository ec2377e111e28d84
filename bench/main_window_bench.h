// What the main window's benchmarks share: a window over a temporary settings file, the
// photograph to use, and a main() that runs them headless.
#pragma once

#include "dialogs/cls_com_dlg.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/text_view_port.h"
#include "platform/fonts.h"
#include "platform/messenger.h"
#include "platform/services.h"
#include "settings/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace zumbrel::bench {

// A 5640 x 3172 photograph when installed; the first argument names another.
inline QString& photoPath() {
    static QString path =
        QStringLiteral("/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg");
    return path;
}

// A text view that only counts the characters it is given.
struct CountingView : mainwindow::TextViewPort {
    qsizetype chars = 0;
    void showText(const QString& text) override { chars += text.size(); }
    void loadTextFile(const QString&) override {}
    bool isLoaded() const override { return false; }
    void closeWindow() override {}
    void resetCaption() override {}
};

// What a main window is built over: a temporary settings file, the system's dialogs.
struct BenchSetup {
    QTemporaryDir dir;
    settings::AppState app = [this] {
        settings::AppState a;
        a.IniPath = dir.filePath(QStringLiteral("Zumbrel.ini"));
        return a;
    }();
    platform::BoxMessenger messenger;
    platform::QtFileDialogBackend backend{messenger};
    platform::Services services = platform::desktopServices(messenger, backend);
    dialogs::clsComDlg comDlg{backend};
    CountingView view;
};

struct BenchWindow : BenchSetup {
    mainwindow::fomMain window{app, services, comDlg, view, {}};
};

inline int runBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    if (argc > 1 && QFileInfo(QString::fromLocal8Bit(argv[1])).isFile())
        photoPath() = QString::fromLocal8Bit(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zumbrel::bench
