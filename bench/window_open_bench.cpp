// Opening a photograph in the main window until it is drawn, beside a minimal Qt program that
// loads the same file with Qt's reader and shows it in a label.
// Argument: a picture file (default: a 5640 x 3172 photograph if installed).
#include "dialogs/cls_com_dlg.h"
#include "mainwindow/fom_main.h"
#include "platform/fonts.h"
#include "platform/messenger.h"
#include "settings/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace zumbrel;

QString g_photo = QStringLiteral("/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg");

// What any Qt program does to show a picture file: read it, make a pixmap, draw it.
void BM_MinimalQtProgram(benchmark::State& state) {
    QImageReader::setAllocationLimit(0);
    QLabel label;
    label.resize(640, 480);
    label.show();
    for (auto _ : state) {
        QImageReader reader(g_photo);
        const QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("the photograph cannot be read");
        label.setPixmap(QPixmap::fromImage(image));
        label.repaint();
        state.PauseTiming();
        label.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinimalQtProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowOpen(benchmark::State& state) {
    QTemporaryDir dir;
    settings::AppState app;
    app.IniPath = dir.filePath(QStringLiteral("Zumbrel.ini"));
    platform::BoxMessenger messenger;
    dialogs::QtFileDialogBackend backend;
    dialogs::clsComDlg comDlg(backend);
    mainwindow::fomMain window(app, messenger, comDlg, {});
    window.show();
    for (auto _ : state) {
        window.PicFileRead(g_photo);
        window.repaint();
        state.PauseTiming();
        window.PicFileRead(QString()); // empty again, as the next opening finds it
        state.ResumeTiming();
    }
    window.hide();
}
BENCHMARK(BM_MainWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    if (argc > 1 && QFileInfo(QString::fromLocal8Bit(argv[1])).isFile())
        g_photo = QString::fromLocal8Bit(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
