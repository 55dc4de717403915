// The card described for whoever studies the run: each voice's registers in
// the units a person reads them in.

#include "machine/Gf1Card.h"
#include "machine/MachineState.h"

namespace machine {
namespace {

double InSamples(Gf1Address address) { return static_cast<double>(address) / kOneSample; }

VoiceState Described(const Gf1Voice& voice, double mixingRateHz) {
    const bool falling = voice.rampControl & kBackward;
    return VoiceState{
        .running = voice.playing(),
        .address = InSamples(voice.position),
        .loopStart = InSamples(voice.loopStart),
        .loopEnd = InSamples(voice.loopEnd),
        .backward = (voice.control & kBackward) != 0,
        .looping = (voice.control & kLoop) != 0,
        .bidirectional = (voice.control & kBidirectional) != 0,
        .sixteenBit = (voice.control & kSixteenBit) != 0,
        .frequencyControl = voice.frequency,
        // Bits 15-1 are the step per mixing tick in 1/512 samples.
        .pitchHz = (voice.frequency >> 1) / 512.0 * mixingRateHz,
        .volume = voice.volume,
        .rampTarget = static_cast<std::uint16_t>((falling ? voice.rampStart : voice.rampEnd) << 4),
        .ramp = !voice.ramping() ? RampState::Stopped
                : falling        ? RampState::Falling
                                 : RampState::Rising,
        .rampLooping = (voice.rampControl & kLoop) != 0,
        .pan = voice.pan,
    };
}

}  // namespace

void Gf1Card::describeAt(MachineTime at, CardState& state) {
    syncTo(at);
    state.activeVoices = clock_.voices();
    state.mixingRateHz = clock_.rateHz();
    // The pitch is in the mixing rate's terms, and another state holds no voice as last described.
    if (state.mixingRateHz != describedRateHz_ || &state != describedInto_) undescribed_ = kEveryVoice;
    describedRateHz_ = state.mixingRateHz;
    describedInto_ = &state;
    std::uint32_t moving = 0;
    for (std::size_t v = 0; v < voices_.size(); ++v) {
        const Gf1Voice& voice = voices_[v];
        if (undescribed_ >> v & 1) state.voices[v] = Described(voice, state.mixingRateHz);
        if (voice.playing() || voice.ramping()) moving |= 1u << v;
    }
    undescribed_ = moving;
}

}  // namespace machine
