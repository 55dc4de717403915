#pragma once
// When the GF1 produces its output samples. The chip visits its active voices
// in turn, one every 1/617400 s, so it puts out one stereo sample per round:
// 617400 / N Hz for N active voices (never fewer than 14). The moment of each
// sample is computed from the last rate change with integer arithmetic, so
// the stream never drifts from machine time.

#include <cstdint>

#include "machine/MachineTime.h"

namespace machine {

class Gf1MixingClock {
public:
    static constexpr std::uint32_t kVoiceSlotsPerSecond = 617400;
    static constexpr int kFewestVoices = 14;
    static constexpr int kMostVoices = 32;

    // The number of voices the chip mixes for a value of the active-voices
    // register: N - 1 in the low 5 bits, anything below 13 acting as 14.
    static int VoicesFor(std::uint8_t activeVoicesRegister);

    // The number of voices mixed now, and the output rate that gives.
    int voices() const { return voices_; }
    double rateHz() const { return static_cast<double>(kVoiceSlotsPerSecond) / voices_; }

    // The moment of sample `index`, counted from the last rate change.
    MachineTime momentOf(std::uint64_t index) const {
        // 1e9 / 617400 ns = 5'000'000 / 3087 ns per voice slot.
        return origin_ + index * static_cast<std::uint64_t>(voices_) * 5'000'000 / 3087;
    }
    // How many samples of the current rate lie before `at`.
    std::uint64_t samplesBefore(MachineTime at) const;

    // From sample `nextIndex` on (which becomes sample 0) the chip mixes `voices`.
    void changeVoices(int voices, std::uint64_t nextIndex);

private:
    MachineTime origin_ = 0;
    int voices_ = kFewestVoices;
};

}  // namespace machine
