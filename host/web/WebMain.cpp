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
#include "host/common/OutputGate.h"
#include "host/common/PlayerControl.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekTarget.h"
#include "host/common/SinkFanOut.h"
#include "host/common/WindowScale.h"
#include "host/web/PageAudio.h"
#include "host/web/PageCalls.h"
#include "host/web/PageFrames.h"
#include "host/web/PagePacer.h"
#include "host/web/PageReplay.h"
#include "intro/Program.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/BreakState.h"
#include "platform/RunProgram.h"

namespace {

// The program's DOS screen text; what a replay's run wrote before its target
// was written when the run got there first.
class PageConsoleText final : public machine::ConsoleSink {
public:
    explicit PageConsoleText(const host::web::PageReplay& replay) : replay_(replay) {}
    void written(std::string_view text) override {
        if (!replay_.replaying()) host::web::WriteToPageConsole(text);
    }

private:
    const host::web::PageReplay& replay_;
};

// Everything one page load's run needs; a page runs the intro once, seeks
// replaying it.
struct PageRun {
    host::MachineOptions options;
    std::optional<host::SeekTarget> startAt;
    machine::RamDisk drive;
    host::web::PageFrames frames;
    host::SceneTimeline scenes;                  // learnt by the first run, kept by replays
    std::optional<host::PlayerControl> asked;    // a seek the page asked for
    host::web::PagePacer* pacer = nullptr;       // the run in progress
    machine::Machine* machine = nullptr;
    bool ended = false;
    machine::MachineTime endTime = 0;
    std::string message;
};

PageRun& Run() {
    static PageRun run;
    return run;
}

// Makes a run's pacer and machine the page's while it lasts.
class ShownRun {
public:
    ShownRun(host::web::PagePacer& pacer, machine::Machine& machine) {
        Run().pacer = &pacer;
        Run().machine = &machine;
    }
    ~ShownRun() {
        Run().endTime = Run().machine->now();
        Run().pacer = nullptr;
        Run().machine = nullptr;
    }
    ShownRun(const ShownRun&) = delete;
    ShownRun& operator=(const ShownRun&) = delete;
};

// One run of the program from the start, replayed up to `target` first;
// returns its exit code, or leaves by SeekRequested.
int RunFrom(const machine::MachineConfig& config, std::optional<machine::MachineTime> runTo, double outputRateHz,
            const std::optional<host::SeekTarget>& target) {
    PageRun& run = Run();
    std::optional<host::web::PageAudio> audio;
    if (!runTo) audio.emplace(outputRateHz);
    host::web::PageAudio* const sound = audio ? &*audio : nullptr;
    host::web::PagePacer pacer(sound, runTo);
    run.frames.restart();
    run.scenes.restart();
    machine::AudioSink noSound;
    machine::TraceSink noTrace;
    host::OutputGate devices(run.frames, sound ? static_cast<machine::AudioSink&>(*sound) : noSound, noTrace,
                             host::OutputGate::Shift::No);
    host::web::PageReplay replay(pacer, devices, sound, run.scenes, run.asked, target);
    host::TraceFanOut trace;
    trace.add(run.scenes);
    trace.add(replay);
    PageConsoleText console(replay);
    // Unpaced to a moment, nothing seeks, so the graphics calls need not be told.
    const machine::MachineOutputs outputs{.frames = &devices,
                                          .audio = sound ? &devices : nullptr,
                                          .trace = &trace,
                                          .traceCalls = !runTo,
                                          .console = &console,
                                          .clockListener = &replay,
                                          .framePixels = machine::PixelOrder::RgbaBytes};
    machine::Machine machine(config, run.drive, outputs);
    const ShownRun shown(pacer, machine);
    platform::Keyboard().clear();
    replay.attach(machine);
    const int exitCode = platform::RunProgram(machine, intro::ProgramMain);
    pacer.playOut();
    return exitCode;
}

}  // namespace

extern "C" {

// Sets where the run starts (start-at=SECONDS|SCENE); null, or the message for a bad value.
EMSCRIPTEN_KEEPALIVE const char* intro_set_start_at(const char* text) {
    host::SeekTarget target;
    if (const std::optional<std::string> problem = host::ParseStartAt(text, target)) {
        Run().message = "start-at: " + *problem;
        return Run().message.c_str();
    }
    Run().startAt = target;
    return nullptr;
}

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
// machine time and held there (start-at then does not count). The local time seeds the run unless the
// time-of-day option was given; every replay for a seek has the same seed.
EMSCRIPTEN_KEEPALIVE int intro_run(double runToSeconds, int hour, int minute, int second, int hundredths,
                                   double outputRateHz) {
    PageRun& run = Run();
    std::optional<machine::MachineTime> runTo;
    if (runToSeconds >= 0) runTo = static_cast<machine::MachineTime>(runToSeconds * machine::kSecond);
    const machine::TimeOfDay localTime{static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                                       static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(hundredths)};
    const machine::MachineConfig config = host::MachineConfigFor(run.options, localTime, {});
    // Unpaced to a moment, the way there is a replay that converts no
    // pictures, up to a little before it; an end on the way replays again to
    // the last frames, so the last picture is shown.
    std::optional<host::SeekTarget> target = run.startAt;
    if (runTo) target = *runTo - std::min(*runTo, host::web::PagePacer::kWholeFramesBefore);
    for (;;) {
        try {
            const int exitCode = RunFrom(config, runTo, outputRateHz, target);
            run.ended = true;
            return exitCode;
        } catch (const host::web::SeekRequested& seek) {
            target = seek.target;
        }
    }
}

// A seek the page's keys ask for, as a PlayerControl: taken at the run's next step.
EMSCRIPTEN_KEEPALIVE void intro_seek(int control) {
    const auto asked = static_cast<host::PlayerControl>(control);
    if (host::Seeks(asked)) Run().asked = asked;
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
    if (!run.pacer) return nullptr;  // between a seek's runs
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
