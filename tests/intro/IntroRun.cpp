/*
 * Builds a simulated machine from the options, runs an entry function on it and gathers the result
 * in one `IntroRun`. During the run the machine reports to recording sinks for trace, console and
 * audio; afterwards their contents are moved out, and the end time, screen and palette are read
 * from the machine itself. The whole-intro functions are thin fronts that pass the intro's main
 * function as the entry. The driver and sample come from the build folder, and the caller puts
 * them on the drive before the run.
 */
#include "IntroRun.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "host/BuildPaths.h"
#include "intro/Program.h"
#include "platform/RunProgram.h"

namespace intro_test {
namespace {

constexpr std::uint16_t kCardPort = 0x220;

// Reads in binary so that no byte is changed. A missing file throws, which keeps a test from
// running on empty data.
std::vector<std::uint8_t> BuiltFile(const std::string& name) {
    std::ifstream in(host_test::BuildDir() + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("the build made no " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordingConsole final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override { all += text; }
    std::string all;
};

}  // namespace

void RecordingAudio::audioMixed(machine::MachineTime first, double rate, std::span<const machine::StereoSample> mixed) {
    // `rateHz` starts at 0, so the first block also comes through here and sets the start time.
    // Later blocks at the same rate are only appended.
    if (rate != rateHz) {
        // A new rate starts a new stream: only the last one is kept.
        samples.clear();
        firstSampleTime = first;
        rateHz = rate;
    }
    samples.insert(samples.end(), mixed.begin(), mixed.end());
}

std::vector<std::uint8_t> BuiltDriverFile() { return BuiltFile("EGAVGA.BGI"); }
std::vector<std::uint8_t> BuiltSampleFile() { return BuiltFile("Lame.Snd"); }

IntroRun RunOnMachine(const RunOptions& options, machine::DosFileSystem& drive, void (*entry)()) {
    // The sinks are declared before the machine, which gets pointers to them, and so they outlive
    // it.
    RecordingTrace trace;
    RecordingConsole console;
    RecordingAudio noAudio;
    machine::AudioSink& audio = options.audio ? *options.audio : noAudio;
    machine::MachineConfig config;
    config.profile = machine::FindSpeedProfile(options.profile);
    config.startTime = options.start;
    config.environment = options.environment;
    config.paletteTiming = options.paletteTiming;
    if (options.cardMemoryKiB) {
        config.cardPort = kCardPort;
        config.cardMemoryKiB = *options.cardMemoryKiB;
    } else {
        // No card memory in the options means a machine without a card, so the port is cleared
        // explicitly.
        config.cardPort = std::nullopt;
    }
    machine::MachineOutputs outputs;
    outputs.trace = &trace;
    outputs.traceCalls = true;
    outputs.console = &console;
    outputs.audio = &audio;
    outputs.frames = options.frames;
    machine::Machine m(config, drive, outputs);

    IntroRun run;
    run.exitCode = platform::RunProgram(m, entry);
    // The recordings are moved out only once the program has ended; nothing may run on `m` after
    // this.
    run.events = std::move(trace.events);
    run.ports = std::move(trace.ports);
    run.console = std::move(console.all);
    run.endTime = m.now();
    const machine::VgaDisplay& display = m.display();
    run.screen.reserve(640 * 480);
    // Stored row by row: pixel (x, y) is at y * 640 + x, so (10, 2) is at 1290.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) run.screen.push_back(display.pixel(x, y));
    for (int e = 0; e < 16; ++e) run.paletteEntries[e] = display.paletteEntry(e);
    for (int r = 0; r < 256; ++r) run.colourRegisters[r] = display.colourRegister(r);
    return run;
}

IntroRun RunWholeIntro(const RunOptions& options, machine::RamDisk& drive) {
    return RunOnMachine(options, drive, intro::ProgramMain);
}

IntroRun RunWholeIntro(std::string_view profile, machine::TimeOfDay start, machine::RamDisk& drive) {
    RunOptions options;
    options.profile = profile;
    options.start = start;
    return RunWholeIntro(options, drive);
}

}  // namespace intro_test
