#include "host/native/sound/DeviceWatch.h"

#include <cstdio>
#include <string>

#include "host/native/timing/TimingLog.h"

namespace host {
namespace {

// A device gets up to speed within its first few buffers; some sound servers
// take more than a second before they take the second one.
constexpr std::uint64_t kDeviceStarted = 10;

double Seconds(machine::MachineTime t) { return static_cast<double>(t) / machine::kSecond; }

}  // namespace

void DeviceWatch::look(machine::MachineTime now) {
    const auto wallNow = std::chrono::steady_clock::now();
    const bool removed = device_.lost();
    if (!lost_) {
        if (removed || (stalled_ && wallNow - stalledAt_ >= kLostAfterStall)) noteLost();
    } else if (removed) {
        if (wallNow >= nextReopen_) tryReopening();
    } else if (device_.resuming()) {
        // A device opened again that never asks steadily is no better.
        if (wallNow - reopenedAt_ > kLongestDeviceStart + kLostAfterStall) {
            device_.letGo();
            nextReopen_ = wallNow;
        }
    } else {
        // The device opened again takes the sound of the moment shown.
        lost_ = false;
        std::fprintf(stderr, "plomf: the sound device is back at %.3f s; the sound goes on in step with the picture\n",
                     Seconds(device_.heardMoment()));
    }
    if (stalled_ && device_.asks() != asksAtStall_) {
        // The device plays again: what piled up meanwhile is late and goes, once.
        device_.dropBeyondLead();
        stalled_ = false;
        if (TimingWanted())
            std::fprintf(stderr, "plomf: the sound device plays again at %.3f s; sound resynchronised\n", Seconds(now));
    }
}

bool DeviceWatch::stalledSince(Asks& last) {
    const auto now = std::chrono::steady_clock::now();
    if (device_.asks() != last.count) {
        last = {device_.asks(), now};
        return false;
    }
    if (now - last.at <= (device_.soundTaken() < kDeviceStarted ? kLongestDeviceStart : kLongestDeviceSilence))
        return false;
    wallClock_.startAt(device_.heardMoment());
    stalled_ = true;
    asksAtStall_ = device_.asks();
    stalledAt_ = std::chrono::steady_clock::now();
    ++stalls_;
    if (TimingWanted())
        std::fprintf(stderr, "plomf: the sound device stopped asking for sound at %.3f s; paced by the wall clock\n",
                     Seconds(device_.heardMoment()));
    return true;
}

void DeviceWatch::noteLost() {
    // Paced by the device until now, the wall clock goes on from what was heard.
    if (!stalled_) wallClock_.startAt(device_.heardMoment());
    stalled_ = false;
    lost_ = true;
    device_.letGo();
    nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
    std::fprintf(stderr,
                 "plomf: the sound device was lost at %.3f s; the picture goes on without sound, and the device is "
                 "tried again every second\n",
                 Seconds(wallClock_.shownMoment()));
}

void DeviceWatch::tryReopening() {
    nextReopen_ = std::chrono::steady_clock::now() + kReopenInterval;
    // A device opened again may be lost before it plays.
    device_.letGo();
    std::string whyNot;
    if (device_.reopen(wallClock_.shownMoment(), whyNot)) reopenedAt_ = std::chrono::steady_clock::now();
}

}  // namespace host
