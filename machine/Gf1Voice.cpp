#include "machine/Gf1Voice.h"

#include <algorithm>
#include <limits>

#include "machine/Gf1Gains.h"
#include "machine/Gf1Memory.h"

namespace machine {
namespace {

constexpr std::uint32_t kNoBoundary = std::numeric_limits<std::uint32_t>::max();

// The inner loop: interpolates between the sample at the address and the
// next by the 9 fraction bits, weights it for both channels and steps.
template <bool kSixteenBit, bool kBackward>
Gf1Address MixRun(std::int32_t* mix, std::uint32_t ticks, const std::uint8_t* memory, Gf1Address position,
                  std::int32_t step, PanGains gains) {
    for (std::uint32_t tick = 0; tick < ticks; ++tick) {
        const std::uint32_t address =
            (static_cast<std::uint32_t>(position) >> kAddressFractionBits) & Gf1Memory::kAddressMask;
        const int here = Gf1SampleAt<kSixteenBit>(memory, address);
        const int next = Gf1SampleAt<kSixteenBit>(memory, (address + 1) & Gf1Memory::kAddressMask);
        const int sample = here + (((next - here) * (position & (kOneSample - 1))) >> kAddressFractionBits);
        mix[2 * tick] += (sample * gains.left) >> kGainShift;
        mix[2 * tick + 1] += (sample * gains.right) >> kGainShift;
        position = kBackward ? position - step : position + step;
    }
    return position;
}

}  // namespace

void Gf1Voice::runMoving(std::int32_t* out, std::uint32_t ticks, const std::uint8_t* memory, VoiceOutput output) {
    while (ticks > 0) {
        const bool voiceRuns = playing();
        const bool rampRuns = ramping();
        if (!voiceRuns && !rampRuns) return;
        // Run up to the next event: the loop boundary or the ramp's next step.
        const std::uint32_t toBoundary = voiceRuns ? ticksToBoundary() : kNoBoundary;
        std::uint32_t length = std::min(ticks, toBoundary);
        // A rate rewritten to a shorter period may find more ticks counted
        // than the new period holds: the ramp then steps at the next tick.
        if (rampRuns) length = std::min(length, rampTicks < rampPeriod() ? rampPeriod() - rampTicks : 1);
        if (voiceRuns) {
            if (output == VoiceOutput::Mixed && volume != 0) {
                mix(out, length, memory);
            } else {
                const std::int64_t moved = static_cast<std::int64_t>(length) * step();
                position = static_cast<Gf1Address>(control & kBackward ? position - moved : position + moved);
            }
        }
        out += 2 * static_cast<std::size_t>(length);
        ticks -= length;
        if (rampRuns && (rampTicks += length) >= rampPeriod()) {
            rampTicks = 0;
            stepRamp();
        }
        if (length == toBoundary) passBoundary();
    }
}

void Gf1Voice::mix(std::int32_t* out, std::uint32_t ticks, const std::uint8_t* memory) {
    const std::int32_t gain = VolumeGain(volume);
    const PanGains panGains = PanGain(pan);
    auto weighted = [gain](std::int32_t panGain) {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(gain) * panGain) >> kGainShift);
    };
    const PanGains gains{weighted(panGains.left), weighted(panGains.right)};
    const bool backward = control & kBackward;
    if (control & kSixteenBit)
        position = backward ? MixRun<true, true>(out, ticks, memory, position, step(), gains)
                            : MixRun<true, false>(out, ticks, memory, position, step(), gains);
    else
        position = backward ? MixRun<false, true>(out, ticks, memory, position, step(), gains)
                            : MixRun<false, false>(out, ticks, memory, position, step(), gains);
}

// Forwards the voice leaves its loop when its whole-sample address passes the
// loop end (so the end sample plays), backwards when it drops below the start.
// A bidirectional loop turns as soon as the address passes the end itself, so
// it goes up and down through the same positions between start and end.
std::uint32_t Gf1Voice::ticksToBoundary() const {
    const std::int64_t step = this->step();
    if (step == 0) return kNoBoundary;
    std::int64_t ticks;
    if (control & kBackward) {
        ticks = position < loopStart ? 1 : (position - loopStart) / step + 1;
    } else if (turnsAtEnds()) {
        ticks = position > loopEnd ? 1 : (loopEnd - position) / step + 1;
    } else {
        const std::int64_t limit = static_cast<std::int64_t>(loopEnd) + kOneSample;
        ticks = position >= limit ? 1 : (limit - position + step - 1) / step;
    }
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ticks, kNoBoundary - 1));
}

bool Gf1Voice::turnsAtEnds() const { return (control & kLoop) && (control & kBidirectional) && loopEnd >= loopStart; }

void Gf1Voice::passBoundary() {
    const bool backward = control & kBackward;
    if (!(control & kLoop)) {
        // The end of a one-shot sample: the voice stops on the boundary.
        position = backward ? loopStart : loopEnd;
        control |= kStopped;
        return;
    }
    const Gf1Address limit = loopEnd + kOneSample;
    if (limit <= loopStart) {
        // An empty loop (end before start): back to the start, every tick.
        position = loopStart;
        return;
    }
    if (control & kBidirectional) {
        turn();
        return;
    }
    // Wrap, carrying the overshoot into the loop.
    const Gf1Address length = limit - loopStart;
    position = backward ? limit - 1 - (loopStart - position - 1) % length : loopStart + (position - limit) % length;
}

// Reflects the overshoot past an end back into the loop, as often as it takes
// when a step is longer than the loop. Over one round trip the phase runs from
// 0 to `span` forwards from the start, then on to 2 * `span` backwards from
// the end.
void Gf1Voice::turn() {
    const std::int64_t start = loopStart;
    const std::int64_t span = static_cast<std::int64_t>(loopEnd) - start;
    if (span == 0) {
        position = loopStart;
        control ^= kBackward;
        return;
    }
    const std::int64_t unfolded = control & kBackward ? start - position : span + (position - loopEnd);
    const std::int64_t phase = unfolded % (2 * span);
    const bool forwards = phase <= span;
    position = static_cast<Gf1Address>(forwards ? start + phase : start + 2 * span - phase);
    control = static_cast<std::uint8_t>(forwards ? control & ~kBackward : control | kBackward);
}

void Gf1Voice::stepRamp() {
    const int step = rampRate & 0x3F;
    const int low = rampStart << 4;
    const int high = rampEnd << 4;
    const bool down = rampControl & kBackward;
    const int next = down ? volume - step : volume + step;
    if (down ? next > low : next < high) {
        volume = static_cast<std::uint16_t>(next);
        return;
    }
    // The ramp has reached its end.
    if (!(rampControl & kLoop)) {
        volume = static_cast<std::uint16_t>(down ? low : high);
        rampControl |= kStopped;
    } else if (rampControl & kBidirectional) {
        volume = static_cast<std::uint16_t>(down ? low : high);
        rampControl ^= kBackward;
    } else {
        volume = static_cast<std::uint16_t>(down ? high : low);
    }
}

}  // namespace machine
