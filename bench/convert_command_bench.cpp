// The main window's convert command on a photograph beside the bare kernel on the same pixels.
// Argument: a picture file (default: a 5640 x 3172 photograph if installed, else noise).
#include "dialogs/cls_com_dlg.h"
#include "engine/text_convert.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "platform/fonts.h"
#include "platform/messenger.h"
#include "platform/surface.h"
#include "settings/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace zumbrel;

QString g_photo = QStringLiteral("/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg");

QImage photo() {
    static const QImage image = [] {
        if (auto p = platform::loadPicture(g_photo))
            return p->convertToFormat(QImage::Format_RGB32);
        QImage noise(5640, 3172, QImage::Format_RGB32);
        QRandomGenerator gen(1);
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = 0xFF000000u | gen.generate();
        }
        return noise;
    }();
    return image;
}

struct CountingView : mainwindow::TextViewPort {
    qsizetype chars = 0;
    void View(const QString& text) override { chars += text.size(); }
    void Read(const QString&) override {}
    bool isLoaded() const override { return false; }
    void closeWindow() override {}
    void resetCaption() override {}
};

void BM_Kernel(benchmark::State& state) {
    settings::Settings s;
    s.TextWidth = qint16(state.range(0));
    const engine::PixelBlock block = platform::pixelView(photo());
    const engine::RunParams p = engine::runParams(s, 0, 255);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::TextConvert(block, p));
}
BENCHMARK(BM_Kernel)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertCommand(benchmark::State& state) {
    QTemporaryDir dir;
    settings::AppState app;
    app.IniPath = dir.filePath(QStringLiteral("Zumbrel.ini"));
    platform::BoxMessenger messenger;
    dialogs::QtFileDialogBackend backend;
    dialogs::clsComDlg comDlg(backend);
    CountingView view;
    mainwindow::fomMain window(app, messenger, comDlg, {});
    window.setTextView(&view);
    window.show();
    window.picBord->setPicture(photo());
    window.picBord->ScrSet();
    window.txtWidth->setText(QString::number(state.range(0)));
    for (auto _ : state)
        window.cmdWrite->click();
    if (view.chars == 0) state.SkipWithError("no text reached the view");
    window.hide();
}
BENCHMARK(BM_ConvertCommand)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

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
