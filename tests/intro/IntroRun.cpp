#include "IntroRun.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "intro/Program.h"
#include "platform/ProgramEnd.h"

namespace intro_test {

std::vector<std::uint8_t> BuiltDriverFile() {
    std::ifstream in(INTRO_BUILD_DIR "/EGAVGA.BGI", std::ios::binary);
    if (!in) throw std::runtime_error("the build made no EGAVGA.BGI");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

IntroRun RunWholeIntro(std::string_view profile, machine::TimeOfDay start, machine::RamDisk& drive) {
    RecordingTrace trace;
    machine::MachineConfig config;
    config.profile = machine::FindSpeedProfile(profile);
    config.startTime = start;
    machine::MachineOutputs outputs;
    outputs.trace = &trace;
    outputs.traceCalls = true;
    machine::Machine m(config, drive, outputs);

    IntroRun run;
    run.exitCode = platform::RunProgram(m, intro::ProgramMain);
    run.events = std::move(trace.events);
    run.endTime = m.now();
    const machine::VgaDisplay& display = m.display();
    run.screen.reserve(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) run.screen.push_back(display.pixel(x, y));
    for (int e = 0; e < 16; ++e) run.paletteEntries[e] = display.paletteEntry(e);
    for (int r = 0; r < 256; ++r) run.colourRegisters[r] = display.colourRegister(r);
    return run;
}

}  // namespace intro_test
