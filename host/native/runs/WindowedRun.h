#pragma once
// A run watched in the window, with the player's controls: the host's side of
// the shared seek replay, paced by the sound device (or the wall clock); a
// pause stops the machine and the pacing clock with it. The files get the run
// up to the first seek and nothing after it.

#include <chrono>
#include <optional>
#include <string_view>

#include "host/common/OutputGate.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekReplay.h"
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

class WindowedRun final : private ShownRun, private machine::TraceSink {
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
    // One run of the program from the start, replayed up to `target` first.
    int runFrom(const std::optional<SeekTarget>& target);
    void showFrom(std::uint64_t first) override;
    void playing(machine::MachineTime now) override;
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;

    void applyControl(PlayerControl control);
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
    SeekReplay* replay_ = nullptr;
    machine::AudioSink noSound_;
    machine::TraceSink noTrace_;
    std::optional<OutputGate> devices_;  // the window and the sound device behind their gate
    bool filesFinished_ = false;
    std::optional<machine::MachineTime> pauseAt_;   // the moment a pause asked for stops the wall clock at
    std::optional<machine::MachineTime> pausedAt_;  // where the wall clock stopped, while paused
    bool pauseOnArrival_ = false;                   // a frame step's replay pauses on its target
    std::optional<std::chrono::steady_clock::time_point> seekAsked_;  // until the seek's first frame shows
};

}  // namespace host
