// Opening a photograph in the main window until it is drawn, beside a minimal Qt program that
// loads the same file with Qt's reader and shows it in a label.
// Argument: a picture file (default: a 5640 x 3172 photograph if installed).
#include "main_window_bench.h"

#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace {

using namespace zumbrel;

// What any Qt program does to show a picture file: read it, make a pixmap, draw it.
void BM_MinimalQtProgram(benchmark::State& state) {
    QImageReader::setAllocationLimit(0);
    QLabel label;
    label.resize(640, 480);
    label.show();
    for (auto _ : state) {
        QImageReader reader(bench::photoPath());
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
    bench::BenchWindow w;
    mainwindow::fomMain& window = w.window;
    window.show();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(bench::photoPath())});
    for (auto _ : state) {
        window.dropOnPicture(&drop);
        window.repaint();
        state.PauseTiming();
        window.mnuEditCut->trigger(); // empty again, as the next opening finds it
        state.ResumeTiming();
    }
    window.hide();
}
BENCHMARK(BM_MainWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
