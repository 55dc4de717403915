#include "host/native/pacing/RealTimePacer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "host/native/keys/HostKeyboard.h"
#include "host/native/timing/TimingLog.h"

namespace host {
namespace {

// The longest sleep without a look at the window, so a frame falling due in
// a long stretch of machine time is shown on time.
constexpr machine::MachineTime kLongestSleep = 4 * machine::kMillisecond;
// How often the window's events are taken. The pacer wakes every few
// milliseconds, and each look at the window system costs a few system calls.
constexpr auto kEventLookInterval = std::chrono::milliseconds(4);

// A device gets up to speed within its first few buffers; some sound servers
// take more than a second before they take the second one.
constexpr std::uint64_t kDeviceStarted = 10;

}  // namespace

RealTimePacer::RealTimePacer(Window* window, AudioDevice* audio) : window_(window), audio_(audio) {}

void RealTimePacer::attach(machine::Machine& machine, machine::MachineTime from, bool bySound) {
    machine_ = &machine;
    bySound_ = bySound && audio_;
    deviceStalled_ = false;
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
    if (bySound_) watchDevice();
    if (deviceStalled_ && audio_->asks() != asksAtStall_) {
        // The device plays again: what piled up meanwhile is late and goes, once.
        audio_->dropBeyondLead();
        deviceStalled_ = false;
        if (TimingWanted())
            std::fprintf(stderr, "plomf: the sound device plays again at %.3f s; sound resynchronised\n",
                         static_cast<double>(now) / machine::kSecond);
    }
    if (pacedBySound()) {
        if (audio_->playing()) waitForDevice();
    } else {
        wallClock_.keepUp(now);
    }
    serviceWindow();
}

void RealTimePacer::watchDevice() {
    const auto now = std::chrono::steady_clock::now();
    const bool lost = audio_->lost();
    if (!deviceLost_) {
        if (lost || (deviceStalled_ && now - stalledSince_ >= kLostAfterStall)) noteDeviceLost();
    } else if (lost) {
        if (now >= nextReopen_) tryReopening();
    } else if (audio_->resuming()) {
        // A device opened again that never asks steadily is no better.
        if (now - reopenedAt_ > kLongestDeviceStart + kLostAfterStall) {
            audio_->letGo();
            nextReopen_ = now;
        }
    } else {
        // The device opened again takes the sound of the moment shown.
        deviceLost_ = false;
        std::fprintf(stderr, "plomf: the sound device is back at %.3f s; the sound goes on in step with the picture\n",
                     static_cast<double>(audio_->heardMoment()) / machine::kSecond);
    }
}

void RealTimePacer::noteDeviceLost() {
    // Paced by the device until now, the wall clock goes on from what was heard.
    if (!deviceStalled_) wallClock_.startAt(audio_->heardMoment());
    deviceStalled_ = false;
    deviceLost_ = true;
    audio_->letGo();
    nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
    std::fprintf(stderr,
                 "plomf: the sound device was lost at %.3f s; the picture goes on without sound, and the device is "
                 "tried again every second\n",
                 static_cast<double>(wallClock_.shownMoment()) / machine::kSecond);
}

void RealTimePacer::tryReopening() {
    nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
    // A device opened again may be lost before it plays.
    audio_->letGo();
    std::string whyNot;
    if (audio_->reopen(wallClock_.shownMoment(), whyNot)) reopenedAt_ = std::chrono::steady_clock::now();
}

void RealTimePacer::waitForDevice() {
    sleepWhileDeviceAhead([this] {
        // The device takes a buffer at a time; until then a lead stays in hand.
        const machine::MachineTime inHand = audio_->inHand();
        return inHand >= audio_->lead() ? inHand - audio_->lead() + machine::kMillisecond / 2 : 0;
    });
}

void RealTimePacer::sleepWhileDeviceAhead(const std::function<machine::MachineTime()>& aheadBy) {
    std::uint64_t asked = audio_->asks();
    auto lastAsk = std::chrono::steady_clock::now();
    for (machine::MachineTime ahead = aheadBy(); ahead > 0 && !interrupted(); ahead = aheadBy()) {
        wait(ahead);
        const auto now = std::chrono::steady_clock::now();
        if (audio_->asks() != asked) {
            asked = audio_->asks();
            lastAsk = now;
        } else if (now - lastAsk >
                   (audio_->soundTaken() < kDeviceStarted ? kLongestDeviceStart : kLongestDeviceSilence)) {
            noteDeviceStalled();
            return;
        }
    }
}

void RealTimePacer::noteDeviceStalled() {
    wallClock_.startAt(audio_->heardMoment());
    deviceStalled_ = true;
    asksAtStall_ = audio_->asks();
    stalledSince_ = std::chrono::steady_clock::now();
    ++report_.deviceStalls;
    if (TimingWanted())
        std::fprintf(stderr, "plomf: the sound device stopped asking for sound at %.3f s; paced by the wall clock\n",
                     static_cast<double>(audio_->heardMoment()) / machine::kSecond);
}

void RealTimePacer::serviceWindow() {
    const machine::MachineTime shown = shownMoment();
    if (machine_ && shown > machine_->now())
        report_.mostPictureLag = std::max(report_.mostPictureLag, shown - machine_->now());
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
