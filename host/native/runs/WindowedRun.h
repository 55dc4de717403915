#pragma once
// A run watched in the window through the player: paced by the sound device
// (or the wall clock), a pause stopping the machine and the pacing clock with
// it. The files get the run up to the first seek and nothing after it.

#include <chrono>
#include <optional>

#include "host/common/WatchedRuns.h"
#include "host/native/cli/Options.h"
#include "host/native/files/HostDrive.h"
#include "host/native/pacing/RealTimePacer.h"
#include "host/native/runs/GatedFiles.h"
#include "host/native/sound/AudioDevice.h"
#include "host/native/timing/RunTimings.h"
#include "host/native/window/Window.h"
#include "machine/Machine.h"

namespace host {

class WindowedRun final : public WatchedRuns {
public:
    // `sound` may be null: no sound device.
    WindowedRun(const Options& options, const machine::MachineConfig& config, Window& window, AudioDevice* sound,
                GatedFiles& files, machine::ConsoleSink& console);
    // The window outlives the run: its clicks choose no voices any more.
    ~WindowedRun() { window_.chooseVoicesIn(nullptr); }

    // Runs the program until it ends, replaying it for every seek; the files
    // are finished and the last sound played. Returns the exit code.
    int run();

private:
    machine::Machine& startRun(ProgramRun& run) override;
    void endRun(machine::Machine& machine, int exitCode) override;
    // The controls the window's keys asked for go to the player; the window's own it does itself.
    void takeControls();
    void take(PlayerControl control);

    machine::MachineTime shownMoment() const override { return pacer_.shownMoment(); }
    void showFrom(std::uint64_t first) override;
    void keepPace(machine::MachineTime now) override;
    void replaying() override;
    void hold(machine::MachineTime moment) override;
    void waitWhileHeld() override;
    void resume(machine::MachineTime heldAt, machine::MachineTime now) override;
    void gainChanged(double gain) override;
    void titleChanged(const std::string& title) override { window_.setTitle(title); }

    void finishFiles(machine::MachineTime end);

    const machine::MachineConfig& config_;
    const Options& options_;
    Window& window_;
    AudioDevice* sound_;
    GatedFiles& files_;
    machine::ConsoleSink& console_;
    RealTimePacer pacer_;
    std::optional<HostDrive> drive_;  // the run's
    bool filesFinished_ = false;
    std::chrono::steady_clock::time_point nextLook_;  // at the window's keys while replaying
    SeekLatency seekLatency_;                         // told with INTRO_TIMING
};

}  // namespace host
