// The main window's convert command on a photograph beside the bare kernel on the same pixels.
// Argument: a picture file (default: a 5640 x 3172 photograph if installed, else noise).
#include "main_window_bench.h"

#include "engine/text_convert.h"
#include "mainwindow/picture_frame.h"
#include "platform/surface.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

using namespace zumbrel;

// Built once per process, so both benchmarks convert the same pixels. Without the photograph,
// noise of the same 5640 x 3172 size from a fixed seed keeps runs comparable.
QImage photo() {
    static const QImage image = [] {
        if (auto p = platform::loadPicture(bench::photoPath()))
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

void BM_Kernel(benchmark::State& state) {
    settings::Settings s;
    s.TextWidth = qint16(state.range(0));
    const engine::PixelView view = platform::pixelView(photo());
    // Settings and parameters are made before the loop, so only convertText is timed.
    const engine::RunParams p = command::runParams(s, 0, 255);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::convertText(view, p));
}
BENCHMARK(BM_Kernel)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertCommand(benchmark::State& state) {
    bench::BenchWindow w;
    mainwindow::fomMain& window = w.window;
    window.show();
    window.picBord->setPicture(photo());
    window.picBord->fitScrollBars();
    // The width goes through the text field as a user types it, and each click reads it from
    // there.
    window.txtWidth->setText(QString::number(state.range(0)));
    for (auto _ : state)
        window.cmdWrite->click();
    // The counting view sums characters over all clicks. Zero means the command produced no text,
    // so the timings would not measure a conversion.
    if (w.view.chars == 0) state.SkipWithError("no text reached the view");
    window.hide();
}
BENCHMARK(BM_ConvertCommand)->Arg(999)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
