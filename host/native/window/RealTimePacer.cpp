#include "host/native/window/RealTimePacer.h"

#include <algorithm>
#include <thread>

#include "host/native/window/RealTimeLead.h"
#include "platform/BreakState.h"

namespace host {
namespace {

// The longest sleep without a look at the window, so a frame falling due in
// a long stretch of machine time is shown on time.
constexpr machine::MachineTime kLongestSleep = 4 * machine::kMillisecond;
// How often the window's events are taken. The pacer wakes about every
// millisecond, and each look at the window system costs a few system calls:
// a fifth of a real-time run's CPU when taken at every wake-up.
constexpr auto kEventLookInterval = std::chrono::milliseconds(4);

}  // namespace

RealTimePacer::RealTimePacer(Window* window, AudioDevice* audio) : window_(window), audio_(audio) {}

void RealTimePacer::attach(machine::Machine& machine, machine::MachineTime wallNow) {
    machine_ = &machine;
    machineOrigin_ = wallNow;
    wallOrigin_ = std::chrono::steady_clock::now();
    nextAction_ = machine.now() + kActionInterval;
}

void RealTimePacer::resumeFrom(machine::MachineTime moment) {
    machineOrigin_ = moment;
    wallOrigin_ = std::chrono::steady_clock::now();
    if (audio_) audio_->forgetLateness();
}

void RealTimePacer::clockAdvanced(machine::MachineTime now) {
    if (now < nextAction_) return;
    act(now);
}

machine::MachineTime RealTimePacer::wallClockMachineTime() const {
    const auto elapsed = std::chrono::steady_clock::now() - wallOrigin_;
    return machineOrigin_ +
           static_cast<machine::MachineTime>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void RealTimePacer::act(machine::MachineTime now) {
    nextAction_ = now + kActionInterval;
    // Frames and sound up to now, even while nothing else touches the devices.
    machine_->catchUp();
    const machine::MachineTime wall = wallClockMachineTime();
    if (now > wall + kRealTimeLead) {
        sleepUntil(now - kRealTimeLead);
    } else if (wall > now + kLongestLag) {
        machineOrigin_ = now;
        wallOrigin_ = std::chrono::steady_clock::now();
        if (audio_) audio_->forgetLateness();
    }
    serviceWindow();
}

void RealTimePacer::sleepUntil(machine::MachineTime moment) {
    for (machine::MachineTime wall = wallClockMachineTime(); wall < moment; wall = wallClockMachineTime()) {
        // A Ctrl+C ends the run at the machine's next step; no reason to wait for it.
        if (platform::Keyboard().ctrlCPressed()) return;
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(moment - wall, kLongestSleep)));
        serviceWindow();
    }
}

void RealTimePacer::serviceWindow() {
    if (!window_) return;
    window_->presentDue(wallClockMachineTime());
    const auto now = std::chrono::steady_clock::now();
    if (now < nextEventLook_) return;
    nextEventLook_ = now + kEventLookInterval;
    window_->pumpEvents();
}

void RealTimePacer::playOut() {
    machine_->catchUp();
    const machine::MachineTime end = machine_->now();
    if (audio_) audio_->finishUntil(end);
    sleepUntil(end);
    serviceWindow();
    if (audio_) audio_->drain();
}

}  // namespace host
