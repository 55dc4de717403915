#pragma once
// One of the GF1's 32 voices: where it plays in card memory, how fast, how
// loud and where it loops, and its volume ramp; and what it does in a run of
// mixing ticks.

#include <cstdint>

#include "machine/Gf1Registers.h"

namespace machine {

// A card address with 9 fraction bits (20.9 fixed point), as the chip keeps
// the current address and the loop points.
using Gf1Address = std::int32_t;
inline constexpr int kAddressFractionBits = 9;
inline constexpr Gf1Address kOneSample = 1 << kAddressFractionBits;

// The two registers of an address pair: high holds address bits 19-7 in its
// bits 12-0, low holds bits 6-0 in its bits 15-9 and the fraction below.
constexpr std::uint16_t HighHalf(Gf1Address address) { return static_cast<std::uint16_t>((address >> 16) & 0x1FFF); }
constexpr std::uint16_t LowHalf(Gf1Address address) { return static_cast<std::uint16_t>(address & 0xFFFF); }
constexpr Gf1Address WithHighHalf(Gf1Address address, std::uint16_t high) {
    return ((high & 0x1FFF) << 16) | (address & 0xFFFF);
}
constexpr Gf1Address WithLowHalf(Gf1Address address, std::uint16_t low) { return (address & ~0xFFFF) | low; }

// What a run of mixing ticks does with the voice's samples: adds them to the
// mix, or only moves the voice on as if they were heard.
enum class VoiceOutput : std::uint8_t { Mixed, Skipped };

struct Gf1Voice {
    // Registers, as the driver programs them; the chip moves position,
    // volume and the direction and stopped bits of the two controls.
    std::uint8_t control = kStopped | kStop;
    std::uint16_t frequency = 0;  // bits 15-1: step per tick in 1/512 samples
    Gf1Address loopStart = 0;
    Gf1Address loopEnd = 0;
    Gf1Address position = 0;
    std::uint16_t volume = 0;  // 12 bits
    std::uint8_t pan = 7;
    std::uint8_t rampRate = 0;   // bits 7-6: every 1/8/64/512 ticks, bits 5-0: step
    std::uint8_t rampStart = 0;  // top 8 bits of a 12-bit volume
    std::uint8_t rampEnd = 0;
    std::uint8_t rampControl = kStopped | kStop;
    std::uint32_t rampTicks = 0;  // ticks since the ramp last stepped

    // A voice and its ramp run while both their stop bits are clear.
    bool playing() const { return (control & (kStopped | kStop)) == 0; }
    bool ramping() const { return (rampControl & (kStopped | kStop)) == 0; }

    // Writing the ramp control restarts the count towards the next step.
    void setRampControl(std::uint8_t value) {
        rampControl = value;
        rampTicks = 0;
    }

    // Runs the voice for `ticks` mixing ticks, adding its output to `mix`
    // (interleaved left, right) when `output` is Mixed; `memory` is the
    // card's whole 1 MiB. A voice whose sample and ramp both stand still, as
    // most of the 32 do most of the time, has nothing to do: the card runs
    // every voice before every access to its ports.
    void run(std::int32_t* mix, std::uint32_t ticks, const std::uint8_t* memory, VoiceOutput output) {
        if (playing() || ramping()) runMoving(mix, ticks, memory, output);
    }

private:
    void runMoving(std::int32_t* mix, std::uint32_t ticks, const std::uint8_t* memory, VoiceOutput output);
    std::int32_t step() const { return frequency >> 1; }
    std::uint32_t rampPeriod() const { return 1u << (3 * (rampRate >> 6)); }
    std::uint32_t ticksToBoundary() const;
    bool turnsAtEnds() const;
    void passBoundary();
    void turn();
    void stepRamp();
    void mix(std::int32_t* mix, std::uint32_t ticks, const std::uint8_t* memory);
};

}  // namespace machine
