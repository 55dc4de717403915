#pragma once
// A machine with a GF1 card, bound to the platform, whose audio is collected
// in memory. The rig talks to the card only through the port primitives, as
// the driver does; port accesses cost no machine time, so a test sets the
// moments itself.

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace card_test {

struct MixedBlock {
    machine::MachineTime firstSampleTime;
    double rateHz;
    std::size_t count;
};

class CollectedAudio final : public machine::AudioSink {
public:
    void audioMixed(machine::MachineTime first, double rateHz, std::span<const machine::StereoSample> block) override {
        blocks.push_back({first, rateHz, block.size()});
        samples.insert(samples.end(), block.begin(), block.end());
    }
    std::vector<MixedBlock> blocks;
    std::vector<machine::StereoSample> samples;
};

// What a voice is set to play: card addresses in whole bytes unless the
// fraction is given; `mode` is the voice control value, 0 to play forwards once.
struct VoiceSetup {
    std::uint8_t voice = 0;
    std::uint32_t current = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint16_t frequency = 1024;  // one sample per tick
    std::uint8_t mode = 0;
    std::uint16_t volume = 0xFFF;
    std::uint8_t pan = 0;
    std::uint16_t currentFraction = 0;
};

// The moment of output sample k at N active voices, from the chip's clock
// of 617400 voice slots per second.
constexpr machine::MachineTime SampleMoment(std::uint64_t k, std::uint64_t voices) {
    return k * voices * machine::kSecond / 617400;
}

class CardRig {
public:
    explicit CardRig(std::uint32_t memoryKiB = 1024, std::optional<std::uint16_t> cardPort = 0x220);

    static constexpr std::uint16_t kBase = 0x220;

    void select(std::uint8_t voice);
    void write8(std::uint8_t reg, std::uint8_t value);
    void write16(std::uint8_t reg, std::uint16_t value);
    std::uint8_t read8(std::uint8_t reg);
    std::uint16_t read16(std::uint8_t reg);
    // A register pair (0x02, 0x04, 0x0A and their reads) as a card address with fraction.
    void writeAddress(std::uint8_t highReg, std::uint32_t address, std::uint16_t fraction = 0);
    std::uint32_t readPosition();  // whole-byte current address of the selected voice

    void poke(std::uint32_t address, std::uint8_t value);
    std::uint8_t peek(std::uint32_t address);
    void fill(std::uint32_t address, const std::vector<std::int8_t>& samples);

    // The chip out of reset, with or without its output.
    void run(bool output = true) { write8(0x4C, output ? 3 : 1); }
    void setVoices(int voices) { write8(0x0E, static_cast<std::uint8_t>(0xC0 | (voices - 1))); }
    void play(const VoiceSetup& setup);

    void advanceTo(machine::MachineTime at) { machine_.advance(at - machine_.now()); }
    // Everything the card mixed before `at`.
    const std::vector<machine::StereoSample>& outputUntil(machine::MachineTime at);
    // The first `count` samples at 14 voices (the rate after power-on or a reset).
    const std::vector<machine::StereoSample>& firstSamples(std::size_t count) {
        return outputUntil(SampleMoment(count - 1, 14) + 1);
    }
    // Advances to just after sample k at `voices` voices: k + 1 samples have been mixed.
    void afterSample(std::uint64_t k, int voices = 14) { advanceTo(SampleMoment(k, voices) + 1); }

    machine::Machine& machine() { return machine_; }
    CollectedAudio audio;

private:
    machine::RamDisk disk_;
    machine::Machine machine_;
    platform::MachineBinding binding_;
};

}  // namespace card_test
