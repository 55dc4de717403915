// The display's scan-out of one whole frame, against a plain memset of the
// frame's bytes as the machine's memory bandwidth reference. Items are pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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
        for (int y = 0; y < VgaDisplay::kHeight; ++y) display.plot(y, y, static_cast<std::uint8_t>(frame));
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

BENCHMARK(BM_ScanOutFrameAllRowsDirty);
BENCHMARK(BM_ScanOutFrameAllRowsClean);
BENCHMARK(BM_MemsetFrameBytes);

}  // namespace
