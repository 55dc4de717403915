#pragma once
// Keeps machine time in step with the wall clock for a person watching: the
// machine runs kRealTimeLead ahead, and whenever it gets further ahead the
// pacer brings the devices' output up to the moment, shows the frames that
// are due, takes the window's events and sleeps. When the machine is behind,
// it runs on without sleeping until it has caught up; after a stall of more
// than kLongestLag (the process stopped, the host busy) the pacer takes the
// present as the new starting point rather than racing through the time lost.

#include <chrono>

#include "host/native/sound/AudioDevice.h"
#include "host/native/window/Window.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class RealTimePacer final : public machine::ClockListener {
public:
    // The pacer acts at most once per this much machine time.
    static constexpr machine::MachineTime kActionInterval = machine::kMillisecond;
    static constexpr machine::MachineTime kLongestLag = 250 * machine::kMillisecond;

    // Either output may be null: no window, or no sound.
    RealTimePacer(Window* window, AudioDevice* audio);

    // Starts pacing the machine: machine time `wallNow` (by default its
    // present moment) is now on the wall clock.
    void attach(machine::Machine& machine) { attach(machine, machine.now()); }
    void attach(machine::Machine& machine, machine::MachineTime wallNow);
    // After a pause: the wall clock goes on from machine time `moment`, where
    // it stood when the pause began, with no time to catch up.
    void resumeFrom(machine::MachineTime moment);
    // Cheap unless kActionInterval of machine time has passed since the last action.
    void clockAdvanced(machine::MachineTime now) override;
    // After the run: waits until the wall clock reaches the end, showing the
    // last frames and playing the last sound.
    void playOut();

    // The machine time the wall clock stands at now.
    machine::MachineTime wallClockMachineTime() const;

private:
    void act(machine::MachineTime now);
    // Sleeps until the wall clock reaches machine time `moment`, showing frames as they fall due.
    void sleepUntil(machine::MachineTime moment);
    void serviceWindow();

    Window* window_;
    AudioDevice* audio_;
    machine::Machine* machine_ = nullptr;
    machine::MachineTime nextAction_ = ~machine::MachineTime{0};  // nothing to do until attached
    machine::MachineTime machineOrigin_ = 0;                       // the machine time at wallOrigin_
    std::chrono::steady_clock::time_point wallOrigin_;
    std::chrono::steady_clock::time_point nextEventLook_;
};

}  // namespace host
