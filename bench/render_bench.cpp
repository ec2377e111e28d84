// Rendering a converted text of 999 columns by 400 lines at 9 points, the largest conversion.
#include "platform/fonts.h"
#include "platform/text_renderer.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// A fixed seed and a linear congruential step give the same text on every run. Characters are
// picked from the state's upper bits modulo the palette size, and the doubled space makes blanks
// twice as likely as any other character. At 999 by 400 that is 399600 characters plus 399 CRLF
// pairs, 400398 in all.
QString art(int cols, int rows) {
    const QString palette = QStringLiteral("MW#@%&$8BHKOo=+*;:-,.  ");
    QStringList lines;
    quint32 seed = 12345;
    for (int y = 0; y < rows; ++y) {
        QString line(cols, u' ');
        for (int x = 0; x < cols; ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = palette[int((seed >> 16) % palette.size())];
        }
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void addPeakRss(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux getrusage reports the peak in kilobytes, hence the division by 1024. It is the
    // process's peak so far, so it also holds the peaks of benchmarks run earlier.
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_RenderText(benchmark::State& state) {
    const QString text = art(999, 400);
    zumbrel::settings::Settings s;
    for (auto _ : state)
        benchmark::DoNotOptimize(zumbrel::platform::renderText(text, s, {}));
    addPeakRss(state);
}
BENCHMARK(BM_RenderText)->Unit(benchmark::kMillisecond);

// A repeated 変換: the former rendering of the same size is drawn on again.
void BM_RenderTextOnFormer(benchmark::State& state) {
    const QString text = art(999, 400);
    const zumbrel::platform::SurfaceStyle style =
        zumbrel::platform::styleOf(zumbrel::settings::Settings{});
    QImage former;
    for (auto _ : state) {
        auto drawn = zumbrel::platform::renderText(text, style, {}, 1, std::move(former));
        // The former image is moved into each rendering. When a rendering fails it becomes null,
        // so the next one draws on a fresh image.
        former = drawn ? *drawn : QImage();
        benchmark::DoNotOptimize(former);
    }
    addPeakRss(state);
}
BENCHMARK(BM_RenderTextOnFormer)->Unit(benchmark::kMillisecond);

void BM_RenderTextPictureFill(benchmark::State& state) {
    const QString text = art(999, 400);
    zumbrel::settings::Settings s;
    // The foreground is taken from the picture, here a flat 640 x 480 fill.
    s.ForeColor = zumbrel::settings::PictureColor;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (auto _ : state)
        benchmark::DoNotOptimize(zumbrel::platform::renderText(text, s, picture));
    addPeakRss(state);
}
BENCHMARK(BM_RenderTextPictureFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen is set only when no platform is given, so another can still be chosen from the
    // environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zumbrel::platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
