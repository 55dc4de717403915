#pragma once
// Keeps the machine in step with a person watching and listening. With sound,
// the sound device's clock sets the pace: the machine runs whenever less than
// a lead of sound is in hand and sleeps while the device plays it, so a late
// wake-up or a device a little slow or fast never makes a gap or a drop, and
// each frame is shown when its sound is heard. Without sound (no card, no
// device), or while the device has stopped asking for sound, the wall clock
// sets the pace instead: machine time runs kRealTimeLead ahead of it. When
// the machine is behind, it runs on without sleeping until it has caught up;
// after a stall of more than Pace::kLongestLag (the process stopped, the host busy)
// the wall clock's present becomes the new starting point rather than racing
// through the time lost. The device's health (stalled, lost, opened again)
// is its watch's to judge (DeviceWatch).

#include <chrono>
#include <functional>
#include <optional>

#include "host/common/ClockPacer.h"
#include "host/native/sound/AudioDevice.h"
#include "host/native/sound/DeviceWatch.h"
#include "host/native/window/Window.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

// How the pacing went, for INTRO_TIMING's report.
struct PacingReport {
    int deviceStalls = 0;                     // times the device stopped asking and the wall clock took over
    machine::MachineTime mostPictureLag = 0;  // how far the machine ever was behind the sound heard
};

class RealTimePacer final : public machine::ClockListener, private HostClock {
public:
    // The pacer acts at most once per this much machine time.
    static constexpr machine::MachineTime kActionInterval = machine::kMillisecond;
    // Paced by the wall clock, how far machine time runs ahead of it.
    static constexpr machine::MachineTime kRealTimeLead = 40 * machine::kMillisecond;

    // Either output may be null: no window, or no sound.
    RealTimePacer(Window* window, AudioDevice* audio);

    // Starts pacing the machine from machine time `from`, the moment to be
    // shown now: by the sound device when `bySound` (the machine feeds it),
    // by the wall clock otherwise.
    void attach(machine::Machine& machine, machine::MachineTime from, bool bySound);
    // After a pause: the wall clock goes on from machine time `moment`, where
    // it stood when the pause began, with no time to catch up.
    void resumeFrom(machine::MachineTime moment) { wallClock_.startAt(moment); }
    // Cheap unless kActionInterval of machine time has passed since the last action.
    void clockAdvanced(machine::MachineTime now) override;
    // After the run: waits until the end is seen and heard, showing the last
    // frames and playing the last sound.
    void playOut();

    // The machine time of what is seen and heard now.
    machine::MachineTime shownMoment() const;
    PacingReport report() const { return {watch_ ? watch_->stalls() : 0, mostPictureLag_}; }

private:
    bool pacedBySound() const { return bySound_ && watch_->setsThePace(); }
    // The wall clock, its waits a sleep of at most kLongestSleep with the window serviced after it.
    HostClockNs reading() const override;
    void wait(machine::MachineTime atMost) override;
    bool interrupted() const override;
    // Sleeps while a lead of sound is in hand, showing frames as they fall due.
    void waitForDevice();
    // Sleeps while `aheadBy` gives a time to wait, showing frames as they fall
    // due; a device that stops asking meanwhile hands the pace to the wall clock.
    void sleepWhileDeviceAhead(const std::function<machine::MachineTime()>& aheadBy);
    void serviceWindow();

    Window* window_;
    AudioDevice* audio_;
    machine::Machine* machine_ = nullptr;
    ClockPacer wallClock_{*this, kRealTimeLead, kRealTimeLead, kActionInterval};
    std::optional<DeviceWatch> watch_;  // with a device
    bool bySound_ = false;
    std::chrono::steady_clock::time_point nextEventLook_;
    machine::MachineTime mostPictureLag_ = 0;
};

}  // namespace host
