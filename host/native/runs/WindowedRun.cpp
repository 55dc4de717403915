#include "host/native/runs/WindowedRun.h"

#include <cstdio>

#include "host/native/files/DriveDiagnostics.h"
#include "host/native/keys/HostKeyboard.h"
#include "host/native/timing/RunTimings.h"
#include "host/native/window/Screenshot.h"
#include "machine/VgaDisplay.h"

namespace host {
namespace {

// While a replay runs, how often the window's keys are looked at.
constexpr auto kReplayLookInterval = std::chrono::milliseconds(10);

}  // namespace

WindowedRun::WindowedRun(const Options& options, const machine::MachineConfig& config, Window& window,
                         AudioDevice* sound, GatedFiles& files, machine::ConsoleSink& console)
    : config_(config),
      options_(options),
      window_(window),
      sound_(sound),
      files_(files),
      console_(console),
      pacer_(&window, sound) {
    if (options.mute) player().ask(PlayerControl::ToggleMute);
    window_.chooseVoicesIn(&player().heardVoices());
    gainChanged(player().volume().gain());
}

int WindowedRun::run() {
    {
        // The run unseen first, for the end and the tenths of it (it takes milliseconds).
        HostDrive drive(options_.dosDirectory, options_.driveC);
        player().setRunLength(learn(config_, drive));
    }
    const int exitCode = play(options_.startAt, [this](const SeekRequested& seek) { finishFiles(seek.at); });
    LogSoundAndPacing(sound_, pacer_.report());
    return exitCode;
}

machine::Machine& WindowedRun::startRun(ProgramRun& run) {
    // A fresh drive too: the run left may have had files open.
    drive_.emplace(options_.dosDirectory, options_.driveC);
    window_.restart();
    if (!filesFinished_) files_.connectTo(run.frames, run.audio, run.trace, run.states);
    watch(run, window_, sound_, console_);
    // The window keeps the last frames' states, so the inspector opens on any frame at once.
    run.inspectWith(window_.inspectorStates());
    machine::Machine& machine = run.build(config_, *drive_, HostKeyboard());
    window_.inspectorStates().readSamplesFrom(machine.card() ? machine.card()->memory().bytes() : nullptr);
    return machine;
}

void WindowedRun::endRun(machine::Machine& machine, int exitCode) {
    ExplainFailedOpens(exitCode, *drive_);
    pacer_.playOut();
    finishFiles(machine.now());
    window_.inspectorStates().readSamplesFrom(nullptr);
}

void WindowedRun::takeControls() {
    if (window_.takeVoicesChosen()) player().heardVoicesSet();
    while (const std::optional<PlayerControl> control = window_.takeControl()) take(*control);
}

void WindowedRun::take(PlayerControl control) {
    if (control == PlayerControl::SaveScreenshot) {
        if (const std::vector<std::uint32_t>* shown = window_.shownPicture())
            std::fprintf(stderr, "%s\n",
                         SaveScreenshot(*shown, ScreenshotName(ShownFrameMoment(player().shownMoment()))).c_str());
        return;
    }
    if (Seeks(control) || Steps(control)) seekLatency_.asked();
    player().ask(control);
}

void WindowedRun::showFrom(std::uint64_t first) {
    if (!filesFinished_ && !files_.gate().open()) files_.gate().openAtFrame(first);
    const machine::MachineTime from = machine::VgaDisplay::FrameMoment(first);
    if (sound_) sound_->restartAt(from);
    // The card's output paces the run; a machine without one is paced by the wall clock.
    pacer_.attach(*machine(), from, sound_ && machine()->card());
}

void WindowedRun::keepPace(machine::MachineTime now) {
    pacer_.clockAdvanced(now);
    seekLatency_.shown(window_.shownFrameStart().has_value());
    takeControls();
}

void WindowedRun::replaying() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextLook_) return;
    nextLook_ = now + kReplayLookInterval;
    window_.pumpEvents();
    takeControls();
}

void WindowedRun::hold(machine::MachineTime moment) {
    window_.presentDue(moment);
    seekLatency_.shown(window_.shownFrameStart().has_value());
    if (sound_) sound_->setPaused(true);
}

void WindowedRun::waitWhileHeld() {
    // Any key that is no control goes on, as the pause key does; a click on a voice stays paused.
    if (const std::optional<PlayerControl> control = window_.waitForKey())
        take(*control);
    else if (window_.takeVoicesChosen())
        player().heardVoicesSet();
    else
        player().setPaused(false);
}

void WindowedRun::resume(machine::MachineTime heldAt, machine::MachineTime) {
    if (sound_) sound_->setPaused(false);
    pacer_.resumeFrom(heldAt);
}

void WindowedRun::gainChanged(double gain) {
    if (sound_) sound_->setGain(gain);
}

void WindowedRun::finishFiles(machine::MachineTime end) {
    if (filesFinished_) return;
    filesFinished_ = true;
    files_.finish(end);
}

}  // namespace host
