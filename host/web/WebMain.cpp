// The web host's entry points, called by the page's script (page/page.js):
// the machine's options and files first, then one run, during which the
// page takes frames, presses keys and reads the machine time.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/MachineOptions.h"
#include "host/common/WindowScale.h"
#include "host/web/PageAudio.h"
#include "host/web/PageCalls.h"
#include "host/web/PageFrames.h"
#include "host/web/PagePacer.h"
#include "intro/Program.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/BreakState.h"
#include "platform/ProgramEnd.h"

namespace {

class PageConsoleText final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override { host::web::WriteToPageConsole(text); }
};

// Everything one page load's run needs; a page runs the intro once.
struct PageRun {
    host::MachineOptions options;
    machine::RamDisk drive;
    host::web::PageFrames frames;
    std::optional<host::web::PageAudio> audio;
    std::optional<host::web::PagePacer> pacer;  // during the run
    machine::Machine* machine = nullptr;
    bool ended = false;
    machine::MachineTime endTime = 0;
    std::string message;
};

PageRun& Run() {
    static PageRun run;
    return run;
}

}  // namespace

extern "C" {

// Sets a machine option by its command-line name; null, or the message for a bad value.
EMSCRIPTEN_KEEPALIVE const char* intro_set_option(const char* name, const char* value) {
    const std::optional<std::string> problem = host::SetMachineOption(Run().options, name, value);
    if (!problem) return nullptr;
    Run().message = std::string(name) + ": " + *problem;
    return Run().message.c_str();
}

// Puts a file the page fetched onto the machine's drive, under its DOS name.
EMSCRIPTEN_KEEPALIVE void intro_put_file(const char* dosName, const std::uint8_t* bytes, int size) {
    Run().drive.put(dosName, std::vector<std::uint8_t>(bytes, bytes + size));
}

// Runs the intro and returns its exit code. Paced with sound at
// `outputRateHz` when `runToSeconds` is negative, else unpaced to that
// machine time and held there. The local time seeds the run unless the
// time-of-day option was given.
EMSCRIPTEN_KEEPALIVE int intro_run(double runToSeconds, int hour, int minute, int second, int hundredths,
                                   double outputRateHz) {
    PageRun& run = Run();
    std::optional<machine::MachineTime> runTo;
    if (runToSeconds < 0) run.audio.emplace(outputRateHz);
    else runTo = static_cast<machine::MachineTime>(runToSeconds * machine::kSecond);
    host::web::PageAudio* const audio = run.audio ? &*run.audio : nullptr;
    run.pacer.emplace(audio, runTo);

    PageConsoleText console;
    const machine::MachineOutputs outputs{.frames = &run.frames,
                                          .audio = audio,
                                          .console = &console,
                                          .clockListener = &*run.pacer};
    const machine::TimeOfDay localTime{static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                                       static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(hundredths)};
    machine::Machine machine(host::MachineConfigFor(run.options, localTime, {}), run.drive, outputs);
    run.machine = &machine;
    platform::Keyboard().clear();
    run.pacer->attach(machine);
    const int exitCode = platform::RunProgram(machine, intro::ProgramMain);
    run.pacer->playOut();
    run.ended = true;
    run.endTime = machine.now();
    run.machine = nullptr;
    run.pacer.reset();
    return exitCode;
}

EMSCRIPTEN_KEEPALIVE void intro_press_ctrl_c() { platform::Keyboard().pressCtrlC(); }
EMSCRIPTEN_KEEPALIVE void intro_press_ctrl_break() { platform::Keyboard().pressCtrlBreak(); }

// The machine time of what the page shows, in seconds.
EMSCRIPTEN_KEEPALIVE double intro_machine_seconds() {
    const PageRun& run = Run();
    machine::MachineTime shown = 0;
    if (run.machine) shown = std::min(run.pacer->shownMachineTime(), run.machine->now());
    else if (run.ended) shown = run.endTime;
    return static_cast<double>(shown) / machine::kSecond;
}

// The newest frame due on the canvas (640x480 RGBA), or null. The sound
// reaches the ear `outputLatencySeconds` after the audio clock, and so does
// the picture.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_take_frame(double outputLatencySeconds) {
    PageRun& run = Run();
    if (run.ended) return run.frames.takeDue(~machine::MachineTime{0});
    if (!run.pacer) return nullptr;
    const machine::MachineTime clock = run.pacer->shownMachineTime();
    const auto latency = static_cast<machine::MachineTime>(std::max(0.0, outputLatencySeconds) * machine::kSecond);
    return run.frames.takeDue(clock - std::min(clock, latency));
}
EMSCRIPTEN_KEEPALIVE double intro_shown_frame() { return Run().frames.shownNumber(); }

// Whether the page's URL parameter of this name is a machine option.
EMSCRIPTEN_KEEPALIVE int intro_is_machine_option(const char* name) {
    for (const host::MachineOptionSpec& spec : host::MachineOptionSpecs())
        if (spec.name == name) return 1;
    return 0;
}

// The whole factor the picture is shown at in an area of this size.
EMSCRIPTEN_KEEPALIVE int intro_scale_factor(int width, int height) { return host::WholeScaleFactor(width, height); }

}  // extern "C"
