#include "host/native/window/VoiceWaveforms.h"

#include <algorithm>
#include <cmath>

#include "machine/Gf1Memory.h"

namespace host {
namespace {

template <bool kSixteenBit>
void SumUp(VoiceWaveform& waveform, const std::uint8_t* memory, int columns) {
    const double span = waveform.last - waveform.first;
    for (int column = 0; column < columns; ++column) {
        const auto from = static_cast<std::uint32_t>(waveform.first + span * column / columns);
        // Every column takes at least the sample it starts at.
        const auto to = std::max(from + 1, static_cast<std::uint32_t>(waveform.first + span * (column + 1) / columns));
        int lowest = machine::Gf1SampleAt<kSixteenBit>(memory, from & machine::Gf1Memory::kAddressMask);
        int highest = lowest;
        for (std::uint32_t address = from + 1; address < to; ++address) {
            const int sample = machine::Gf1SampleAt<kSixteenBit>(memory, address & machine::Gf1Memory::kAddressMask);
            lowest = std::min(lowest, sample);
            highest = std::max(highest, sample);
        }
        waveform.lowest.push_back(static_cast<std::int16_t>(lowest));
        waveform.highest.push_back(static_cast<std::int16_t>(highest));
    }
}

}  // namespace

VoiceWaveform WaveformOf(int voice, const machine::VoiceState& state, const std::uint8_t* memory, int columns) {
    VoiceWaveform waveform;
    waveform.voice = voice;
    waveform.first = std::floor(std::min({state.loopStart, state.loopEnd, state.address}));
    waveform.last = std::ceil(std::max({state.loopStart, state.loopEnd, state.address})) + 1;
    waveform.lowest.reserve(static_cast<std::size_t>(columns));
    waveform.highest.reserve(static_cast<std::size_t>(columns));
    if (state.sixteenBit)
        SumUp<true>(waveform, memory, columns);
    else
        SumUp<false>(waveform, memory, columns);
    return waveform;
}

}  // namespace host
