// The conversion kernel on a photograph-sized picture beside a floor that reads each byte once.
#include "engine/palette.h"
#include "engine/text_convert.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace {

using namespace zumbrel::engine;

constexpr int kW = 5640;
constexpr int kH = 3172;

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
    const PixelView v = photoView();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextConvert(v, p));
    state.SetBytesProcessed(state.iterations() * photoBytes().size());
}
BENCHMARK(BM_TextConvert)
    ->ArgNames({"columns", "zenkaku"})
    ->ArgsProduct({{70, 200, 999}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
