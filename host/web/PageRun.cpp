#include "host/web/PageRun.h"

#include <algorithm>

#include "host/common/OutputGate.h"
#include "host/common/ProgramRun.h"
#include "host/web/PageCalls.h"
#include "host/web/PageInspector.h"
#include "machine/VgaDisplay.h"

namespace host::web {
namespace {

// The program's DOS screen text.
class PageConsoleText final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override { WriteToPageConsole(text); }
};

// Makes a run's pacer and sound the page's while it lasts (and its machine,
// once built): longer than the run itself, which tells the player it is
// left as it goes.
class RunInProgress {
public:
    RunInProgress(PagePacer& pacer, PageAudio* audio) {
        ThePageRun().pacer = &pacer;
        ThePageRun().audio = audio;
    }
    ~RunInProgress() {
        PageRun& run = ThePageRun();
        run.pacer = nullptr;
        run.audio = nullptr;
        run.machine = nullptr;
    }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;
};

// One run of the program from the start, replayed up to `target` first;
// returns its exit code, or leaves by SeekRequested.
int RunFrom(double outputRateHz, const std::optional<SeekTarget>& target) {
    PageRun& run = ThePageRun();
    const std::optional<SeekTarget>& runTo = run.parameters.runTo;
    std::optional<PageAudio> audio;
    if (!runTo) audio.emplace(outputRateHz);
    PageAudio* const sound = audio ? &*audio : nullptr;
    PagePacer pacer(sound, runTo, run.player, run.keyboard);
    run.frames.restart();
    machine::AudioSink noSound;
    machine::TraceSink noTrace;
    // None while the inspector is closed. Ungated: the frame a replay lands on
    // may tell its state before the replay knows it has arrived.
    FrameStates* const states = StatesForRun();
    OutputGate devices(run.frames, sound ? static_cast<machine::AudioSink&>(*sound) : noSound, noTrace,
                       OutputGate::Shift::No);
    PageConsoleText console;
    const RunInProgress inProgress(pacer, sound);
    ProgramRun program;
    program.frames.add(devices);
    if (sound) program.heard.add(devices);
    if (states) program.states.add(*states);
    program.framePixels = machine::PixelOrder::RgbaBytes;
    program.watchWith(run.player, devices, run.scenes, console);
    if (states) program.trace.add(*states);
    // Unpaced to a moment, nothing seeks, so the graphics calls need not be told,
    // unless the inspector shows the last one.
    program.traceCalls = !runTo || std::holds_alternative<SceneStartTarget>(*runTo) || states;
    machine::Machine& machine = program.build(run.config, run.drive, run.keyboard);
    run.machine = &machine;
    const int exitCode = program.run(target);
    pacer.playOut();
    run.endTime = machine.now();
    return exitCode;
}

// Where the page's next run starts: start-at for the first, a seek's target
// after the end, else the start. Unpaced to a moment, the way there is a
// replay that converts no pictures, up to a little before it; an end on the
// way replays again to the last frames, so the last picture is shown.
std::optional<SeekTarget> FirstTarget() {
    PageRun& run = ThePageRun();
    const std::optional<SeekTarget> next = run.player.takeNextStart();
    std::optional<SeekTarget> target = run.replayed ? next : run.parameters.startAt;
    if (const std::optional<SeekTarget>& runTo = run.parameters.runTo) {
        target = *runTo;
        if (const auto* moment = std::get_if<machine::MachineTime>(&*runTo))
            target = *moment - std::min(*moment, PagePacer::kWholeFramesBefore);
    }
    return target;
}

}  // namespace

PageRun& ThePageRun() {
    static PageRun run;
    return run;
}

machine::MachineTime PageRun::pauseMoment() const {
    // The frame on the page, or this run's first when it has shown none yet.
    return std::max(frames.shownStart().value_or(pacer->firstFrame()), pacer->firstFrame());
}

void PageRun::showFrom(std::uint64_t first) {
    if (audio) audio->startAt(machine::VgaDisplay::FrameMoment(first));
    pacer->attach(*machine, first);
}

void PageRun::hold(machine::MachineTime) {
    if (audio) audio->flush();
}

void PageRun::waitWhileHeld() {
    constexpr double kHeldPoll = 10;  // milliseconds
    YieldToPage(kHeldPoll);
}

int RunIntro(double outputRateHz) {
    PageRun& run = ThePageRun();
    run.keyboard.releaseAll();
    const std::optional<SeekTarget> target = FirstTarget();
    run.replayed = true;
    run.ended = false;
    const int exitCode = PlayWithSeeks(
        target, [outputRateHz](const std::optional<SeekTarget>& from) { return RunFrom(outputRateHz, from); },
        [](const SeekRequested&) {});
    run.ended = true;
    run.player.ended();
    return exitCode;
}

}  // namespace host::web
