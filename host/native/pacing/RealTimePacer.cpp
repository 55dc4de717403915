#include "host/native/pacing/RealTimePacer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "host/native/keys/HostKeyboard.h"

namespace host {
namespace {

// The longest sleep without a look at the window, so a frame falling due in
// a long stretch of machine time is shown on time.
constexpr machine::MachineTime kLongestSleep = 4 * machine::kMillisecond;
// How often the window's events are taken. The pacer wakes every few
// milliseconds, and each look at the window system costs a few system calls.
constexpr auto kEventLookInterval = std::chrono::milliseconds(4);

}  // namespace

RealTimePacer::RealTimePacer(Window* window, AudioDevice* audio) : window_(window), audio_(audio) {
    if (audio) watch_.emplace(*audio, wallClock_);
}

void RealTimePacer::attach(machine::Machine& machine, machine::MachineTime from, bool bySound) {
    machine_ = &machine;
    bySound_ = bySound && audio_;
    if (watch_) watch_->restart();
    wallClock_.attach(machine, from);
}

HostClockNs RealTimePacer::reading() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RealTimePacer::wait(machine::MachineTime atMost) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(atMost, kLongestSleep)));
    serviceWindow();
}

// A Ctrl+C ends the run at the machine's next step; no reason to wait for it.
bool RealTimePacer::interrupted() const { return HostKeyboard().ctrlCPressed(); }

machine::MachineTime RealTimePacer::shownMoment() const {
    return pacedBySound() ? audio_->heardMoment() : wallClock_.shownMoment();
}

void RealTimePacer::clockAdvanced(machine::MachineTime now) {
    if (!wallClock_.act(now)) return;
    if (bySound_) watch_->look(now);
    if (pacedBySound()) {
        if (audio_->playing()) waitForDevice();
    } else {
        wallClock_.keepUp(now);
    }
    serviceWindow();
}

void RealTimePacer::waitForDevice() {
    sleepWhileDeviceAhead([this] {
        // The device takes a buffer at a time; until then a lead stays in hand.
        const machine::MachineTime inHand = audio_->inHand();
        return inHand >= audio_->lead() ? inHand - audio_->lead() + machine::kMillisecond / 2 : 0;
    });
}

void RealTimePacer::sleepWhileDeviceAhead(const std::function<machine::MachineTime()>& aheadBy) {
    DeviceWatch::Asks asked = watch_->asks();
    for (machine::MachineTime ahead = aheadBy(); ahead > 0 && !interrupted(); ahead = aheadBy()) {
        wait(ahead);
        if (watch_->stalledSince(asked)) return;
    }
}

void RealTimePacer::serviceWindow() {
    const machine::MachineTime shown = shownMoment();
    if (machine_ && shown > machine_->now()) mostPictureLag_ = std::max(mostPictureLag_, shown - machine_->now());
    if (!window_) return;
    window_->presentDue(shown);
    const auto now = std::chrono::steady_clock::now();
    if (now < nextEventLook_) return;
    nextEventLook_ = now + kEventLookInterval;
    window_->pumpEvents();
}

void RealTimePacer::playOut() {
    machine_->catchUp();
    const machine::MachineTime end = machine_->now();
    if (audio_) audio_->finishUntil(end);
    // The sound in hand plays out; a device that stops asking hands over to the wall clock.
    if (pacedBySound()) sleepWhileDeviceAhead([&] { return audio_->allHeard() ? 0 : machine::kMillisecond; });
    if (!pacedBySound()) wallClock_.waitUntil(end);
    serviceWindow();
    // The last sound is still in the device's buffer, and about as much in the server's.
    if (audio_) std::this_thread::sleep_for(std::chrono::nanoseconds(2 * audio_->deviceBuffer()));
}

}  // namespace host
