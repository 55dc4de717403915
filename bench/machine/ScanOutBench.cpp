// The display's scan-out of one whole frame, against a plain memset of the
// frame's bytes as the machine's memory bandwidth reference. Items are pixels.
//   bench_machine --benchmark_filter=PaletteFrame   each row kernel on a whole frame; the counter
//                                                   "times_memset" is its time over a memset of the
//                                                   frame's 1.2 MB, measured beside it
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "machine/PaletteRow.h"
#include "machine/VgaDisplay.h"

namespace {

using machine::VgaDisplay;

constexpr std::int64_t kPixels = VgaDisplay::kWidth * VgaDisplay::kHeight;

// Every row changed since the last frame: each is converted through the palette.
void BM_ScanOutFrameAllRowsDirty(benchmark::State& state) {
    machine::FrameSink nowhere;
    VgaDisplay display(nowhere);
    display.setGraphicsMode(0);
    std::uint64_t frame = 1;
    for (auto _ : state) {
        for (int y = 0; y < VgaDisplay::kHeight; ++y)
            display.plot(VgaDisplay::FrameMoment(frame), y, y, static_cast<std::uint8_t>(frame));
        display.scanOutUntil(VgaDisplay::FrameMoment(++frame));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// Nothing changed: the beam only walks its lines.
void BM_ScanOutFrameAllRowsClean(benchmark::State& state) {
    machine::FrameSink nowhere;
    VgaDisplay display(nowhere);
    display.setGraphicsMode(0);
    std::uint64_t frame = 1;
    display.scanOutUntil(VgaDisplay::FrameMoment(frame));
    for (auto _ : state) display.scanOutUntil(VgaDisplay::FrameMoment(++frame));
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The bytes a scanned frame holds (four per pixel), written by memset.
void BM_MemsetFrameBytes(benchmark::State& state) {
    std::vector<std::uint32_t> frame(kPixels);
    int value = 0;
    for (auto _ : state) {
        std::memset(frame.data(), ++value & 0xFF, frame.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * static_cast<std::int64_t>(sizeof(std::uint32_t)));
}

// The median time of a memset of a frame's bytes, in seconds.
double MemsetFrameSeconds(std::vector<std::uint32_t>& frame) {
    std::vector<double> times;
    for (int i = 0; i < 201; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memset(frame.data(), i & 0xFF, frame.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 100, times.end());
    return times[100];
}

// A frame of random entries turned into colours row by row with `convert`.
void PaletteFrame(benchmark::State& state, machine::PaletteRowKernel convert) {
    std::mt19937 random(1);
    std::vector<std::uint8_t> entries(kPixels);
    for (std::uint8_t& e : entries) e = static_cast<std::uint8_t>(random() & 15);
    std::vector<std::uint32_t> colours(16), frame(kPixels);
    for (std::uint32_t& c : colours) c = random() & 0xFFFFFF;
    const double memsetSeconds = MemsetFrameSeconds(frame);
    for (auto _ : state) {
        colours[0] ^= 1;  // every frame differs from the one before
        for (int y = 0; y < VgaDisplay::kHeight; ++y)
            benchmark::DoNotOptimize(convert(&entries[y * VgaDisplay::kWidth], colours.data(),
                                             &frame[y * VgaDisplay::kWidth], VgaDisplay::kWidth));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.counters["times_memset"] = benchmark::Counter(static_cast<double>(state.iterations()) * memsetSeconds,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The plainest form of the work: an entry in, its colour out, nothing noted.
machine::PaletteRowResult PlainLoop(const std::uint8_t* entries, const std::uint32_t* colours, std::uint32_t* target,
                                    int width) {
    for (int x = 0; x < width; ++x) target[x] = colours[entries[x] & 15];
    return {};
}

const bool kPaletteFrameBenchmarks = [] {
    benchmark::RegisterBenchmark("PaletteFrame/plain_loop", PaletteFrame, PlainLoop);
    for (const auto& [name, kernel] : machine::UsablePaletteRowKernels())
        benchmark::RegisterBenchmark((std::string("PaletteFrame/") + name).c_str(), PaletteFrame, kernel);
    return true;
}();

BENCHMARK(BM_ScanOutFrameAllRowsDirty);
BENCHMARK(BM_ScanOutFrameAllRowsClean);
BENCHMARK(BM_MemsetFrameBytes);

}  // namespace
