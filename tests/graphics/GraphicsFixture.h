#pragma once
// A machine on a RAM disk that holds the driver file, bound to the program,
// with the graphics library fresh as at program start.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/DriverFile.h"
#include "graphics/Graph.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace graphics_test {

inline constexpr const char* kDriverDirectory = "C:\\KQ\\Graph";

class CallTrace final : public machine::TraceSink {
public:
    void graphicsCalled(machine::MachineTime t, std::string_view call) override {
        calls.emplace_back(call);
        times.push_back(t);
    }
    std::vector<std::string> calls;
    std::vector<machine::MachineTime> times;
};

class CollectedConsole final : public machine::ConsoleSink {
public:
    void written(std::string_view more) override { text += more; }
    std::string text;
};

class KeptFrames final : public machine::FrameSink {
public:
    void frameScannedOut(const machine::ScannedFrame& frame) override {
        frames.push_back({frame.number, std::vector<std::uint32_t>(frame.pixels.begin(), frame.pixels.end())});
    }
    struct Frame {
        std::uint64_t number;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 640 + x]; }
    };
    std::vector<Frame> frames;
};

class GraphicsTest : public ::testing::Test {
protected:
    GraphicsTest() {
        drive.put(std::string(kDriverDirectory) + "\\EGAVGA.BGI",
                  graphics::EncodeDriverFile(graphics::StandardVgaDriver()));
        graphics::ResetGraphicsLibrary();
    }

    // Builds and binds the machine; the library is not yet initialised.
    void bootMachine(std::string_view profile = "host") {
        machine::MachineConfig config;
        config.profile = machine::FindSpeedProfile(profile);
        machine::MachineOutputs outputs;
        outputs.trace = &trace;
        outputs.traceCalls = true;
        outputs.console = &console;
        outputs.frames = &frames;
        binding.reset();  // unbinds the previous machine before it goes
        pc = std::make_unique<machine::Machine>(config, drive, outputs);
        binding = std::make_unique<platform::MachineBinding>(*pc);
    }
    // Boots and sets the mode as the intro does.
    void bootInGraphicsMode(std::string_view profile = "host") {
        bootMachine(profile);
        std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
        graphics::InitGraph(driver, mode, kDriverDirectory);
        ASSERT_EQ(driver, graphics::VGA);
        ASSERT_EQ(graphics::GraphResult(), graphics::grOk);
    }

    machine::VgaDisplay& display() { return pc->display(); }
    // Every pixel that is not entry 0, as (x, y).
    std::vector<std::pair<int, int>> litPixels() {
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (display().pixel(x, y) != 0) lit.emplace_back(x, y);
        return lit;
    }

    machine::RamDisk drive;
    CallTrace trace;
    CollectedConsole console;
    KeptFrames frames;
    std::unique_ptr<machine::Machine> pc;
    std::unique_ptr<platform::MachineBinding> binding;
};

}  // namespace graphics_test
