#include "machine/Gf1MixingClock.h"

#include <algorithm>

namespace machine {

int Gf1MixingClock::VoicesFor(std::uint8_t activeVoicesRegister) {
    return std::max((activeVoicesRegister & 0x1F) + 1, kFewestVoices);
}

std::uint64_t Gf1MixingClock::samplesBefore(MachineTime at) const {
    if (at <= origin_) return 0;
    // Sample k lies before `at` exactly when k * N * 5'000'000 < (at - origin) * 3087.
    const std::uint64_t scaled = (at - origin_) * 3087;
    const std::uint64_t period = static_cast<std::uint64_t>(voices_) * 5'000'000;
    return (scaled + period - 1) / period;
}

void Gf1MixingClock::changeVoices(int voices, std::uint64_t nextIndex) {
    // The round in progress ends under the old count; the new one starts where the next sample was due.
    origin_ = momentOf(nextIndex);
    voices_ = voices;
}

}  // namespace machine
