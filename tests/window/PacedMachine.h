#pragma once
// A machine paced in real time with nothing running on it but its clock,
// advanced in steps of a microsecond as a program's port accesses advance
// it, and optionally a card mixing a tone, lazily, a millisecond at a time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/native/pacing/RealTimePacer.h"
#include "host/native/sound/AudioDevice.h"
#include "host/native/window/Window.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"

namespace window_test {

class PacedMachine final : private machine::ClockListener {
public:
    static constexpr double kCardRate = 617400.0 / 16;

    // The pacer starts with the machine at 0 and the wall clock at now,
    // paced by the sound device when `bySound`.
    PacedMachine(host::Window* window, host::AudioDevice* audio, bool bySound = false);

    // From `at` on, the card mixes a tone into the audio device.
    void startTone(machine::MachineTime at) { toneStart_ = at; }
    // Advances machine time by `duration`, calling `eachMillisecond` after every millisecond of it.
    void run(machine::MachineTime duration, const std::function<void()>& eachMillisecond = {});

    machine::Machine& machine() { return machine_; }
    host::RealTimePacer& pacer() { return pacer_; }
    // How far machine time is ahead of the wall clock since the start (negative: behind), in ms.
    double aheadMs() const;

private:
    void clockAdvanced(machine::MachineTime now) override;
    void mixTone(machine::MachineTime now);

    host::AudioDevice* audio_;
    machine::RamDisk disk_;
    host::RealTimePacer pacer_;
    machine::Machine machine_;
    std::chrono::steady_clock::time_point started_;

    machine::MachineTime toneStart_ = ~machine::MachineTime{0};
    std::uint64_t toneSamples_ = 0;
    machine::MachineTime nextMix_ = 0;
    std::vector<machine::StereoSample> mixed_;
};

}  // namespace window_test
