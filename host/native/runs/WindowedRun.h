#pragma once
// A run watched in the window, with the player's controls. It is paced to
// the wall clock; a pause stops the machine and the wall clock with it. A
// seek replays the program from the start on a fresh machine of the same
// configuration (the same seed), unpaced and unseen, up to the target, then
// plays on in real time with its sound. The files get the run up to the
// first seek and nothing after it.

#include <chrono>
#include <optional>
#include <string_view>

#include "host/common/OutputGate.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekTarget.h"
#include "host/common/Volume.h"
#include "host/native/cli/Options.h"
#include "host/native/pacing/RealTimePacer.h"
#include "host/native/runs/GatedFiles.h"
#include "host/native/sound/AudioDevice.h"
#include "host/native/window/Window.h"
#include "machine/Machine.h"
#include "machine/Sinks.h"

namespace host {

class WindowedRun final : private machine::ClockListener, private machine::TraceSink, private machine::ConsoleSink {
public:
    // `sound` may be null: no sound device.
    WindowedRun(const Options& options, const machine::MachineConfig& config, Window& window, AudioDevice* sound,
                GatedFiles& files, machine::ConsoleSink& console);
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    // Runs the program until it ends, replaying it for every seek; the files
    // are finished and the last sound played. Returns the exit code.
    int run();

private:
    // Thrown from the clock's advance to leave the run being shown.
    struct SeekRequested {
        SeekTarget target;
        machine::MachineTime at;  // the machine time the run being left had reached
    };

    // One run of the program from the start, replayed up to `target` first.
    int runFrom(const std::optional<SeekTarget>& target);
    void clockAdvanced(machine::MachineTime now) override;
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    void exited(machine::MachineTime t, int code) override;
    void written(std::string_view text) override;

    // The replay has reached its target: from frame `first` on the run is
    // shown, heard and paced.
    void showFrom(std::uint64_t first);
    void take(PlayerControl control);
    // Shows the frame of pauseAt_ and waits for the next key with the machine
    // and the wall clock stopped there.
    void pauseUntilKey();
    // With INTRO_TIMING, the time from a seek's key to its first frame shown.
    void noteSeekShown();
    void saveScreenshot() const;
    // The moment of the frame on the screen: a repeated picture counts as the frame it repeats in.
    machine::MachineTime shownMoment() const;
    void updateTitle();
    void finishFiles(machine::MachineTime end);

    const machine::MachineConfig& config_;
    const Options& options_;
    Window& window_;
    AudioDevice* sound_;
    GatedFiles& files_;
    machine::ConsoleSink& console_;
    RealTimePacer pacer_;
    SceneTimeline scenes_;
    Volume volume_;

    machine::Machine* machine_ = nullptr;  // the run in progress
    std::optional<SeekTarget> target_;     // what the replay in progress runs to
    machine::AudioSink noSound_;
    machine::TraceSink noTrace_;
    std::optional<OutputGate> devices_;  // the window and the sound device behind their gate
    bool filesFinished_ = false;
    std::optional<machine::MachineTime> pauseAt_;   // the moment a pause asked for stops the wall clock at
    std::optional<machine::MachineTime> pausedAt_;  // where the wall clock stopped, while paused
    std::optional<std::chrono::steady_clock::time_point> seekAsked_;  // until the seek's first frame shows
};

}  // namespace host
