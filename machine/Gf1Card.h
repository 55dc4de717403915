#pragma once
// The wavetable sound card with the GF1 synthesiser chip, as the driver sees
// it through its ports: base + 6 (interrupt status), base + 0x102 (voice
// select), base + 0x103 (register select), base + 0x104/0x105 (data low and
// high), base + 0x107 (on-board memory data). No other port answers.
//
// The chip mixes lazily: before any access at time t, and when the machine
// catches up, it mixes every output sample whose moment lies before t and
// hands the samples to the audio sink in blocks, from machine time 0 on,
// silence included.
//
// Where the chip's behaviour is not on record, the card does this (assumed):
// - Loops: a voice leaves its loop when its whole-sample address passes the
//   loop end, so the sample at the end address plays, and wrapping carries
//   the overshoot into the loop. A bidirectional loop turns when the address
//   passes the loop end or the loop start itself and reflects the overshoot
//   about that address (again, if a step is longer than the loop), so it
//   runs up and down through the same positions at any step. The
//   bidirectional bit acts only together with the loop bit. With the loop end
//   before the loop start the voice returns to the start on every tick. A
//   voice started outside its loop wraps (or stops) on its first tick.
// - Output: linear interpolation by the 9 fraction bits between the sample at
//   the address and the next; stopped voices contribute nothing and do not
//   advance; the sum saturates at the 16-bit limits; volume 0 is silence.
// - Pan: constant power, right gain sqrt(p / 15), left sqrt((15 - p) / 15).
// - 16-bit samples (voice-control bit 2): the address counts samples within
//   its 256 KiB bank; sample a is the little-endian pair at byte
//   (a & 0xC0000) | ((a & 0x1FFFF) << 1).
// - Volume ramps run whether or not their voice plays. A step applies after
//   every 1, 8, 64 or 512 ticks counted from the last write of the ramp
//   control; ramp start and end are volume bits 11-4, bits 3-0 being 0. A
//   step that reaches or passes the end lands exactly on it (or, looping, on
//   the other end). Roll over and the interrupt bits are stored only.
// - Interrupts are not simulated: the status port and register 0x8F read 0
//   and no interrupt-pending bit is ever set.
// - Memory: absent banks read 0xFF and nothing aliases into another bank;
//   present memory starts at 0 and survives resets. The DRAM address does not
//   advance on an access.
// - Reset: the chip comes up held in reset. Every write of the reset register
//   with bit 0 clear resets the chip: all 32 voices to their power-on state
//   (voice and ramp stopped, addresses, frequency, volume, ramp settings 0,
//   pan 7), 14 active voices, DMA, timer and sampling control 0. It keeps the
//   on-board memory, the voice and register selection and the DRAM address.
//   While held in reset the voices do not move and the output is silent, but
//   the registers take writes. Without the output bit the voices play but
//   nothing reaches the output.
// - 8-bit registers live on the data-high port: a byte written to the
//   data-low port is lost for them, and the data-low port reads 0 for them.
//   A byte written to one half of a 16-bit register changes only that half.
// - Registers with no read form read 0; 0x41, 0x45 and 0x49 read back what
//   was written; the select ports read back their last value.
//
// Besides its mix the card gives the listener's (`heard`): the same blocks,
// unless some voices are left out of it, as a person listening to one voice
// alone chooses; then the mix of the others alone, at the same moments and
// rate. The card's own mix, for the files, never changes with it.

#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/Gf1Memory.h"
#include "machine/Gf1MixingClock.h"
#include "machine/Gf1Voice.h"
#include "machine/MachineState.h"
#include "machine/PortBus.h"
#include "machine/Sinks.h"

namespace machine {

class Gf1Card final : public PortDevice {
public:
    static constexpr int kVoices = 32;
    static constexpr std::size_t kBlockSamples = 1024;        // most samples per audioMixed call
    static constexpr std::uint32_t kEveryVoice = 0xFFFFFFFF;  // a bit per voice, voice 0 the lowest

    // Without an audio sink nobody listens: the voices and ramps move exactly
    // as they would, but no sample is mixed. `heard`, when given, takes the
    // listener's mix.
    Gf1Card(AudioSink* audio, std::uint32_t memoryKiB, AudioSink* heard = nullptr);
    Gf1Card(const Gf1Card&) = delete;
    Gf1Card& operator=(const Gf1Card&) = delete;

    // Maps the card's ports at `base` on the bus.
    void attach(PortBus& bus, std::uint16_t base);

    // A byte access to one of the card's ports, after mixing up to `at`.
    std::uint8_t read8(std::uint16_t offset, MachineTime at) override;
    void write8(std::uint16_t offset, std::uint8_t value, MachineTime at) override;
    // A 16-bit access to the data port is one register access; elsewhere two byte accesses.
    std::uint16_t read16(std::uint16_t offset, MachineTime at) override;
    void write16(std::uint16_t offset, std::uint16_t value, MachineTime at) override;

    // Mixes every sample before `at` and hands all of them to the sink.
    void catchUp(MachineTime at);

    // The output rate for the active voices now programmed.
    double mixingRateHz() const { return clock_.rateHz(); }
    // The on-board sample memory, for those who look at what the voices play.
    const Gf1Memory& memory() const { return memory_; }

    // For whoever studies the run: every sample mixed from now on is also
    // appended to `into` (none when null), and the card mixes even when no
    // audio sink listens.
    void keepOutput(std::vector<StereoSample>* into) { kept_ = into; }
    // Appends each voice's own output, at its pan and volume, to its vector
    // in `into` (none when null) while the output is kept: for whoever
    // studies one voice. It costs a pass over each moving voice's samples of
    // its own; a voice that stands still appends nothing.
    void keepVoiceOutput(std::array<std::vector<StereoSample>, kVoices>* into) { keptVoices_ = into; }
    // The voices in the listener's mix from the next sample mixed on, a bit
    // each; with every bit set, the listener's mix is the card's.
    void hearVoices(std::uint32_t voices) { heardVoices_ = voices; }
    std::uint32_t heardVoices() const { return heardVoices_; }
    // The reads and writes that reached the card's ports, a 16-bit one counting once.
    std::uint64_t portAccesses() const { return portAccesses_; }
    // Gf1CardState.cpp: mixes every sample before `at` (handing none to the
    // sink yet) and describes the voices as they stand then; leaves the
    // port accesses and the output to the caller. Described into the same
    // state as the last time, only the voices that may have changed since
    // are described again: the others it holds as they stand.
    void describeAt(MachineTime at, CardState& state);

private:
    // Brings the output up to `at` before an access at that moment.
    void syncTo(MachineTime at) {
        assert(at >= lastAccess_ && "machine time never goes backwards");
        lastAccess_ = at;
        if (nextMoment_ < at) mixUntil(at);
    }
    std::uint8_t readPort(std::uint16_t offset) const;
    void writePort(std::uint16_t offset, std::uint8_t value);
    void mixUntil(MachineTime at);
    void mixSamples(std::size_t count);
    // Mixes `count` samples of the voices in `which` (a bit each) into mix_;
    // with each voice's own output kept, a voice at a time.
    void mixVoices(std::size_t count, std::uint32_t which);
    // Whether the listener hears a mix of its own, some voices left out.
    bool heardApart() const { return heard_ && heardVoices_ != kEveryVoice; }
    // Moves the voices and ramps through `ticks` without mixing them.
    void advanceVoices(std::uint64_t ticks);
    // Hands the samples of the block mixed so far to the audio sink.
    void flushBlock();

    // Gf1CardRegisters.cpp: the register file.
    void writeRegister(std::uint8_t number, std::uint16_t value);
    std::uint16_t readRegister(std::uint8_t number) const;
    enum class DataLane : std::uint8_t { Low, High, Both };
    void writeData(DataLane lane, std::uint16_t value);
    std::uint16_t readData(DataLane lane) const;
    void setActiveVoices(std::uint8_t value);
    void resetChip();
    std::uint32_t dramAddress() const {
        return static_cast<std::uint32_t>(dramAddressHigh_ & 0x0F) << 16 | dramAddressLow_;
    }
    // The voices the chip visits, the first N for N active voices.
    std::span<Gf1Voice> mixedVoices() { return std::span(voices_).first(static_cast<std::size_t>(clock_.voices())); }
    Gf1Voice& selectedVoice() { return voices_[voiceSelect_ & 0x1F]; }
    const Gf1Voice& selectedVoice() const { return voices_[voiceSelect_ & 0x1F]; }

    AudioSink* audio_;
    Gf1Memory memory_;
    std::array<Gf1Voice, kVoices> voices_{};

    // Card-wide registers.
    std::uint8_t voiceSelect_ = 0;
    std::uint8_t registerSelect_ = 0;
    std::uint16_t dramAddressLow_ = 0;
    std::uint8_t dramAddressHigh_ = 0;
    std::uint8_t activeVoices_ = 0xC0 | (Gf1MixingClock::kFewestVoices - 1);
    std::uint8_t dmaControl_ = 0;
    std::uint8_t timerControl_ = 0;
    std::uint8_t samplingControl_ = 0;
    std::uint8_t reset_ = 0;

    // Output: the next sample to mix, counted in the clock's current rate,
    // and the block being filled for the sink.
    Gf1MixingClock clock_;
    std::uint64_t nextIndex_ = 0;
    MachineTime nextMoment_ = 0;
    MachineTime lastAccess_ = 0;
    MachineTime blockStart_ = 0;
    std::vector<StereoSample> block_;
    // The listener's block, once some voice was left out of it since the
    // block began; until then the listener takes block_.
    AudioSink* heard_;
    std::uint32_t heardVoices_ = kEveryVoice;
    bool heardBlockApart_ = false;
    std::vector<StereoSample> heardBlock_;
    std::vector<std::int32_t> mix_;
    std::vector<StereoSample>* kept_ = nullptr;
    std::array<std::vector<StereoSample>, kVoices>* keptVoices_ = nullptr;
    std::vector<std::int32_t> voiceMix_;  // one voice's output, for keptVoices_
    std::uint64_t portAccesses_ = 0;
    // The state describeAt last described into, at that mixing rate, and the
    // voices that may have changed since: those a register write reached and
    // those that were moving (one that stands still starts only by a write).
    const CardState* describedInto_ = nullptr;
    double describedRateHz_ = 0;
    std::uint32_t undescribed_ = kEveryVoice;
};

}  // namespace machine
