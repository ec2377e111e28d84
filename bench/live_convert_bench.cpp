// Live conversion on a photograph: from a slider change to the updated text view drawn, and a
// continuous five-second drag of a slider button: how long input events wait, how often the view
// follows, and the memory before and after; at widths 200 and 999, in each mode (0 明暗,
// 1 トレース, 2 混合).
// Argument: a picture file (default: a 5640 x 3172 photograph if installed).
#include "main_window_bench.h"

#include "mainwindow/launcher_port.h"
#include "mainwindow/live_convert.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/tone_slider.h"
#include "platform/surface.h"
#include "textview/fom_text_view.h"

#include "textview/text_view_launcher.h"
#include <QComboBox>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using namespace zumbrel;

// The resident set of this process in megabytes.
double rssMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Counts the live updates on their way to the real text view.
struct CountingPort : mainwindow::LauncherPort {
    using LauncherPort::LauncherPort;
    int updates = 0;
    void showTextInPlace(const QString& text) override {
        ++updates;
        LauncherPort::showTextInPlace(text);
    }
};

// The main window with the photograph, the real text view and live conversion on.
struct LiveWindow {
    bench::BenchSetup w;
    textview::TextViewLauncher launcher{w.app, w.services, w.comDlg,
                                        [this] { return window.workPicture(); }};
    CountingPort port{launcher};
    mainwindow::fomMain window{w.app, w.services, w.comDlg, port, {}};
    QWidget* low = window.picSlider->button(command::SliderModel::LowBtn);
    bool ok = false;

    LiveWindow(int width, int mode) {
        window.show();
        const platform::PictureLoad picture = platform::loadPicture(bench::photoPath());
        if (!picture) return;
        window.picBord->setPicture(*picture);
        window.picBord->fitScrollBars();
        window.txtWidth->setText(QString::number(width));
        window.cboMode->setCurrentIndex(mode);
        window.mnuEditLive->setChecked(true);
        settle();
        ok = port.updates == 1 && launcher.window();
    }
    ~LiveWindow() { window.hide(); }

    void settle() {
        do
            QCoreApplication::processEvents();
        while (window.live().pending());
    }
    void mouse(QEvent::Type type, double x, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(x, 4), low->mapToGlobal(QPointF(x, 4)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(low, &e);
    }
};

// A slider change by the mouse, the live run, the view's new rendering and its drawing.
void BM_LiveSliderToView(benchmark::State& state) {
    LiveWindow live(int(state.range(0)), int(state.range(1)));
    if (!live.ok) {
        state.SkipWithError("no photograph, or no live update");
        return;
    }
    live.mouse(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    std::vector<double> samples;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Back and forth over a tenth of the track: every change gives another text.
        live.mouse(QEvent::MouseMove, 2 + (++step % 2 ? 20 : -20), Qt::LeftButton);
        live.settle();
        live.launcher.window()->repaint();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    live.mouse(QEvent::MouseButtonRelease, 2, Qt::NoButton);
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p90_ms"] = percentile(samples, 0.9);
    state.counters["max_ms"] = percentile(samples, 1);
    if (live.port.updates < int(samples.size())) state.SkipWithError("a change was not shown");
}
BENCHMARK(BM_LiveSliderToView)
    ->ArgNames({"width", "mode"})
    ->ArgsProduct({{200, 999}, {0, 1, 2}})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Mouse moves posted from another thread every 8 ms for five seconds (a 125 Hz mouse), as a
// hand dragging the low button back and forth: how long each waits before it is handled.
class MoveLatency : public QObject {
public:
    QElapsedTimer clock;
    std::vector<double> waits;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            const auto posted = static_cast<QMouseEvent*>(e)->timestamp(); // microseconds
            waits.push_back(double(clock.nsecsElapsed() / 1000 - qint64(posted)) / 1000);
        }
        return false;
    }
};

void BM_LiveDrag5s(benchmark::State& state) {
    LiveWindow live(int(state.range(0)), int(state.range(1)));
    if (!live.ok) {
        state.SkipWithError("no photograph, or no live update");
        return;
    }
    for (auto _ : state) {
        MoveLatency latency;
        latency.clock.start();
        live.low->installEventFilter(&latency);
        live.mouse(QEvent::MouseButtonPress, 2, Qt::LeftButton);
        const int updatesBefore = live.port.updates;
        const double rssBefore = rssMegabytes();

        constexpr int kMoves = 5000 / 8;
        std::atomic<bool> done = false;
        QWidget* target = live.low;
        std::unique_ptr<QThread> hand(QThread::create([&] {
            for (int i = 0; i < kMoves; ++i) {
                // Sweeps of 30 steps of 3 pixels one way, then back.
                const double dx = (i / 30) % 2 ? -3 : 3;
                auto* e = new QMouseEvent(QEvent::MouseMove, QPointF(2 + dx, 4), QPointF(2 + dx, 4),
                                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                e->setTimestamp(quint64(latency.clock.nsecsElapsed() / 1000));
                QCoreApplication::postEvent(target, e);
                QThread::usleep(8000);
            }
            done = true;
        }));
        hand->start();
        // The view's second buffer comes with the first updates: flat means flat after them.
        double rssAfterOneSecond = 0;
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (rssAfterOneSecond == 0 && latency.clock.elapsed() >= 1000)
                rssAfterOneSecond = rssMegabytes();
        }
        hand->wait();
        live.settle();
        live.mouse(QEvent::MouseButtonRelease, 2, Qt::NoButton);
        live.settle();
        live.low->removeEventFilter(&latency);

        state.counters["moves"] = double(latency.waits.size());
        state.counters["updates"] = live.port.updates - updatesBefore;
        state.counters["wait_median_ms"] = percentile(latency.waits, 0.5);
        state.counters["wait_p99_ms"] = percentile(latency.waits, 0.99);
        state.counters["wait_max_ms"] = percentile(latency.waits, 1);
        state.counters["rss_before_MB"] = rssBefore;
        state.counters["rss_1s_MB"] = rssAfterOneSecond;
        state.counters["rss_after_MB"] = rssMegabytes();

        // Once the changes pause, live conversion should hold no more than the command does.
        const auto rest = [] {
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 2500)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        };
        rest();
        state.counters["rss_paused_MB"] = rssMegabytes();
        live.window.mnuEditLive->setChecked(false);
        live.window.cmdWrite->click();
        rest();
        state.counters["rss_live_off_MB"] = rssMegabytes();
    }
}
BENCHMARK(BM_LiveDrag5s)
    ->ArgNames({"width", "mode"})
    ->ArgsProduct({{200, 999}, {0, 1, 2}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
