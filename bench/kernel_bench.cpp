// The conversion kernel on a photograph-sized picture beside a floor that reads each byte once,
// in each mode: trace and mix with the glyph shapes of the view's font, measured before timing.
// kernel_bench [PHOTO] [benchmark options]: the photograph (any size) in place of the synthetic
// 5640 x 3172 picture; BM_DecodedRows decodes the photograph's own file (a JPEG or PNG), or the
// synthetic picture saved as a baseline JPEG.
#include "cli/picture_rows.h"
#include "command/convert_session.h"
#include "engine/code_page.h"
#include "engine/glyph_shapes.h"
#include "engine/palette.h"
#include "engine/text_convert.h"
#include "platform/decode/picture_decoder.h"
#include "platform/fonts.h"
#include "platform/text_drawing.h"
#include "settings/settings.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace zumbrel::engine;
namespace platform = zumbrel::platform;

constexpr int kW = 5640;
constexpr int kH = 3172;

// The photograph named on the command line, as the run reads it; null when none.
QImage& photo() {
    static QImage image;
    return image;
}

// The photograph's file as named on the command line; empty when none.
QString& photoPath() {
    static QString path;
    return path;
}

// The layout the run reads in place: 4 bytes a pixel, top row first.
const QByteArray& photoBytes() {
    static const QByteArray bytes = [] {
        constexpr qsizetype stride = qsizetype(kW) * PixelView::kPixelBytes;
        QByteArray b(stride * kH, Qt::Uninitialized);
        // A smooth gradient with noise: every tone occurs and no cell is flat.
        std::mt19937 rng(1);
        auto* p = reinterpret_cast<unsigned char*>(b.data());
        for (int y = 0; y < kH; ++y)
            for (qsizetype i = 0; i < stride; ++i)
                p[y * stride + i] = static_cast<unsigned char>(
                    (i / PixelView::kPixelBytes + y) / 40 + (rng() & 31));
        return b;
    }();
    return bytes;
}

PixelView photoView() {
    if (!photo().isNull())
        return {photo().width(), photo().height(), photo().bytesPerLine(), photo().constBits()};
    const QByteArray& b = photoBytes();
    return {kW, kH, qsizetype(kW) * PixelView::kPixelBytes,
            reinterpret_cast<const unsigned char*>(b.constData())};
}

void BM_Floor(benchmark::State& state) {
    const QByteArray& bytes = photoBytes();
    const char* p = bytes.constData();
    const qsizetype words = bytes.size() / 8;
    for (auto _ : state) {
        // Eight bytes a load, four independent sums: as fast as memory delivers the block.
        std::uint64_t sum[4] = {};
        for (qsizetype i = 0; i + 4 <= words; i += 4)
            for (int j = 0; j < 4; ++j) {
                std::uint64_t w;
                std::memcpy(&w, p + (i + j) * 8, 8);
                sum[j] += w;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

void BM_TextConvert(benchmark::State& state) {
    RunParams p;
    p.textWidth = int(state.range(0));
    p.zenFlg = state.range(1) != 0;
    p.textTable = QString::fromUtf16(kDefaultTextTable);
    p.zenTable = QString::fromUtf16(kDefaultZenTable);
    p.mode = ConvertMode(state.range(2));
    // Built once per font, size and palette in the programs too: not part of a run.
    static GlyphShapes shapes(platform::viewGlyphPort());
    if (p.mode != ConvertMode::Tone)
        p.shapes = shapes.choiceFor(QString::fromUtf8("ＭＳ ゴシック"), 9, p.zenFlg,
                                    toCodePage(p.zenFlg ? p.zenTable : p.textTable));
    const PixelView v = photoView();
    for (auto _ : state)
        benchmark::DoNotOptimize(convertText(v, p));
    state.SetBytesProcessed(state.iterations() * qint64(v.H) * v.stride);
}
BENCHMARK(BM_TextConvert)
    ->ArgNames({"columns", "zenkaku", "mode"})
    ->ArgsProduct({{70, 200, 999}, {0, 1}, {0}})
    ->ArgsProduct({{200, 999}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// The run fed as the decoders feed it: each row copied into the one row buffer they fill, then
// handed to the run, so the buffers the run keeps beside it (the lines' column sums) meet the
// decoder's row in the caches as in zumbrel-convert. The floor beside it copies the rows alone.
void BM_StreamedRows(benchmark::State& state) {
    const PixelView v = photoView();
    const size_t rowBytes = size_t(v.W) * PixelView::kPixelBytes;
    std::vector<unsigned char> row(rowBytes);
    RunParams p;
    p.textWidth = int(state.range(0));
    p.textTable = QString::fromUtf16(kDefaultTextTable);
    p.zenTable = QString::fromUtf16(kDefaultZenTable);
    const bool convert = p.textWidth > 0;
    for (auto _ : state) {
        std::optional<TextRun> run;
        qint64 bytes = 0;
        if (convert)
            run.emplace(v.W, v.H, p, RunHooks{}, [&bytes](QByteArrayView line) {
                bytes += line.size();
                return true;
            });
        for (int y = 0; y < v.H; ++y) {
            std::memcpy(row.data(), v.row(y), rowBytes);
            if (run) run->addRow(row.data());
            benchmark::ClobberMemory();
        }
        if (run) run->finish();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * qint64(v.H) * qint64(rowBytes));
}
// Columns 0: the rows copied, no run (the floor of this path).
BENCHMARK(BM_StreamedRows)
    ->ArgName("columns")
    ->Arg(0)
    ->Arg(80)
    ->Arg(200)
    ->Arg(999)
    ->Unit(benchmark::kMillisecond);

// The file BM_DecodedRows decodes: the photograph's own bytes, or the synthetic picture as a
// baseline JPEG of the quality the comparison scripts use.
const QByteArray& encodedPhoto() {
    static const QByteArray bytes = [] {
        if (!photoPath().isEmpty()) {
            QFile f(photoPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        const PixelView v = photoView();
        const QImage image(v.data, v.W, v.H, v.stride, QImage::Format_RGB32);
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(92);
        writer.write(image);
        return b;
    }();
    return bytes;
}

// The decoder alone: rows written into one row buffer and dropped.
class DroppedRows final : public zumbrel::platform::RowSink {
public:
    bool start(int width, int) override {
        m_row.resize(size_t(width) * 4);
        return true;
    }
    std::uint8_t* rowBuffer(int) override { return m_row.data(); }
    void rowDone(int) override { benchmark::DoNotOptimize(m_row.data()); }

private:
    std::vector<std::uint8_t> m_row;
};

// The tool's default path whole: the file decoded in memory into the tool's own row sink, which
// hands each row to the session's streamed run, the lines counted. Unlike the block runs above,
// the run's column sums here share the caches with the decoder's own buffers, row by row.
void BM_DecodedRows(benchmark::State& state) {
    const QByteArray& file = encodedPhoto();
    if (file.isEmpty()) {
        state.SkipWithError("no picture to decode");
        return;
    }
    namespace command = zumbrel::command;
    zumbrel::settings::Settings s;
    command::SliderModel slider;
    command::restoreSlider(slider, s);
    command::ConvertControls c;
    c.widthText = QString::number(state.range(0));
    c.textTable = QString::fromUtf16(kDefaultTextTable);
    c.zenTable = QString::fromUtf16(kDefaultZenTable);
    for (auto _ : state) {
        zumbrel::platform::DecodeStatus status;
        qint64 bytes = 0;
        if (state.range(0) == 0) {
            DroppedRows rows;
            status = zumbrel::platform::decodePicture(QByteArrayView(file), rows);
        } else {
            command::ConvertSession session(c, slider, s);
            zumbrel::cli::ConversionPlan plan;
            plan.session = &session;
            // The cell colours computed in the same pass, as --color and --format html ask.
            if (state.range(1) != 0)
                plan.colors = [&bytes](const unsigned char*, int columns) {
                    bytes += columns;
                    return true;
                };
            zumbrel::cli::ConversionRows rows(std::move(plan), [&bytes](QByteArrayView line) {
                bytes += line.size();
                return true;
            });
            status = zumbrel::platform::decodePicture(QByteArrayView(file), rows);
            if (!rows.finish()) status = zumbrel::platform::DecodeStatus::Damaged;
        }
        if (status != zumbrel::platform::DecodeStatus::Done) {
            state.SkipWithError("the picture did not decode");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
// Columns 0: the decoder alone; colours 1: the cell colours beside the text.
BENCHMARK(BM_DecodedRows)
    ->ArgNames({"columns", "colours"})
    ->ArgsProduct({{0, 80, 200, 999}, {0}})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    zumbrel::platform::installFontSubstitutions();
    if (argc > 1 && argv[1][0] != '-') {
        photoPath() = QString::fromLocal8Bit(argv[1]);
        photo() = QImage(photoPath()).convertToFormat(QImage::Format_RGB32);
        if (photo().isNull()) {
            std::fprintf(stderr, "kernel_bench: cannot read %s\n", argv[1]);
            return 1;
        }
        std::move(argv + 2, argv + argc + 1, argv + 1);
        --argc;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
