// The conversion kernel on a photograph-sized block beside a floor that reads each byte once.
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

// view: the layout the tool reads in place, 4 bytes a pixel, top row first.
PixelBlock makeBlock(bool view) {
    PixelBlock b;
    b.W = kW;
    b.H = kH;
    b.S = view ? qsizetype(kW) * 4 : rowStride(kW);
    b.pixelBytes = view ? 4 : 3;
    b.bottomUp = !view;
    b.bytes = QByteArray(b.S * b.H, Qt::Uninitialized);
    // A smooth gradient with noise: every tone occurs and no cell is flat.
    std::mt19937 rng(1);
    auto* p = reinterpret_cast<unsigned char*>(b.bytes.data());
    for (int y = 0; y < kH; ++y)
        for (qsizetype i = 0; i < b.S; ++i)
            p[y * b.S + i] = static_cast<unsigned char>((i / b.pixelBytes + y) / 40 + (rng() & 31));
    return b;
}

const PixelBlock& photoBlock(bool view = false) {
    static const PixelBlock block = makeBlock(false);
    static const PixelBlock inPlace = makeBlock(true);
    return view ? inPlace : block;
}

void BM_Floor(benchmark::State& state) {
    const PixelBlock& b = photoBlock();
    const char* p = b.bytes.constData();
    const qsizetype words = b.bytes.size() / 8;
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
    state.SetBytesProcessed(state.iterations() * b.bytes.size());
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

void BM_TextConvert(benchmark::State& state) {
    RunParams p;
    p.textWidth = int(state.range(0));
    p.zenFlg = state.range(1) != 0;
    p.textTable = QString::fromUtf16(kDefaultTextTable);
    p.zenTable = QString::fromUtf16(kDefaultZenTable);
    const PixelBlock& b = photoBlock(state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextConvert(b, p));
    state.SetBytesProcessed(state.iterations() * b.bytes.size());
}
BENCHMARK(BM_TextConvert)
    ->ArgNames({"columns", "zenkaku", "view"})
    ->ArgsProduct({{70, 200, 999}, {0, 1}, {0}})
    ->Args({200, 0, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
