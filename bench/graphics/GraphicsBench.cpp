// The library's hot paths on a bound machine with the host profile, so only
// the library's own work is measured (the 486 profile would add the scan-out
// that the passing machine time causes; bench/machine measures that).
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/DriverFile.h"
#include "graphics/Graph.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace {

class BoundGraphics {
public:
    BoundGraphics() {
        drive_.put("EGAVGA.BGI", graphics::EncodeDriverFile(graphics::StandardVgaDriver()));
        machine::MachineConfig config;
        config.profile = machine::FindSpeedProfile("host");
        machine_ = std::make_unique<machine::Machine>(config, drive_, machine::MachineOutputs{});
        binding_ = std::make_unique<platform::MachineBinding>(*machine_);
        graphics::ResetGraphicsLibrary();
        std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
        graphics::InitGraph(driver, mode, "C:\\KQ\\Graph");
    }
    machine::VgaDisplay& display() { return machine_->display(); }

private:
    machine::RamDisk drive_;
    std::unique_ptr<machine::Machine> machine_;
    std::unique_ptr<platform::MachineBinding> binding_;
};

// Thick dotted lines as the line scene and the wheels draw them; items are
// pixel positions stepped through, all three copies.
void ThickDottedLine(benchmark::State& state, int x1, int y1, int x2, int y2) {
    BoundGraphics bound;
    graphics::SetLineStyle(graphics::DottedLn, 0, graphics::ThickWidth);
    graphics::SetColor(7);
    const std::int64_t positions = 3 * (std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
    for (auto _ : state) {
        graphics::Line(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
                       static_cast<std::int16_t>(y2));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * positions);
}

void BM_LineThickDotted130(benchmark::State& state) { ThickDottedLine(state, 40, 60, 170, 140); }
void BM_LineThickDottedLong(benchmark::State& state) { ThickDottedLine(state, 640, 480, 0, 0); }

// The line scene's own mix: each line goes on from the last one's end to a
// random point of the screen's top left quarter, so its slope, and with it
// where the walk steps along the minor axis, cannot be foreseen. Items are
// pixel positions stepped through, all three copies.
void BM_LineThickDottedRandom(benchmark::State& state) {
    BoundGraphics bound;
    graphics::SetLineStyle(graphics::DottedLn, 0, graphics::ThickWidth);
    graphics::SetColor(7);
    std::uint32_t seed = 12345;
    auto below = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>((seed >> 8) % n);
    };
    std::int16_t x = 0, y = 0;
    std::int64_t positions = 0;
    for (auto _ : state) {
        const std::int16_t x2 = below(320), y2 = below(240);
        graphics::Line(x, y, x2, y2);
        positions += 3 * (std::max(std::abs(x2 - x), std::abs(y2 - y)) + 1);
        x = x2;
        y = y2;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(positions);
}

// Items are the pixels cleared.
void BM_ClearDevice(benchmark::State& state) {
    BoundGraphics bound;
    for (auto _ : state) {
        graphics::ClearDevice();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

// The closing caption at size 7; items are the pixels its cells cover on the screen.
void BM_OutTextXYSize7(benchmark::State& state) {
    BoundGraphics bound;
    graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, 7);
    for (auto _ : state) {
        graphics::OutTextXY(30, 180, "that's all!");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (640 - 30) * 56);
    int lit = 0;
    for (int y = 180; y < 236; ++y)
        for (int x = 30; x < 640; ++x) lit += bound.display().pixel(x, y) != 0;
    state.counters["lit_pixels"] = lit;
}

BENCHMARK(BM_LineThickDotted130);
BENCHMARK(BM_LineThickDottedLong);
BENCHMARK(BM_LineThickDottedRandom);
BENCHMARK(BM_ClearDevice);
BENCHMARK(BM_OutTextXYSize7);

}  // namespace
