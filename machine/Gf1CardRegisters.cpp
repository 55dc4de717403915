// The GF1 register file: what a write to each register does and what a read
// gives back.

#include "machine/Gf1Card.h"

namespace machine {
namespace {

std::uint8_t Low8(std::uint16_t value) { return static_cast<std::uint8_t>(value); }
// A control register's value as written: the pending bit is the chip's.
std::uint8_t WrittenControl(std::uint16_t value) { return Low8(value) & static_cast<std::uint8_t>(~kIrqPending); }

}  // namespace

void Gf1Card::writeData(DataLane lane, std::uint16_t value) {
    const std::uint8_t number = registerSelect_;
    if (IsWordRegister(number)) {
        const std::uint16_t current = number == static_cast<std::uint8_t>(Gf1Register::DramAddressLow)
                                          ? dramAddressLow_
                                          : readRegister(number | kVoiceRegisterReadForm);
        if (lane == DataLane::Low) value = static_cast<std::uint16_t>((current & 0xFF00) | Low8(value));
        if (lane == DataLane::High) value = static_cast<std::uint16_t>((current & 0x00FF) | value << 8);
    } else {
        if (lane == DataLane::Low) return;  // 8-bit registers take their value on the data-high port
        if (lane == DataLane::Both) value >>= 8;
    }
    writeRegister(number, value);
}

std::uint16_t Gf1Card::readData(DataLane lane) const {
    const std::uint8_t number = registerSelect_;
    const std::uint16_t value = readRegister(number);
    const std::uint16_t word = IsWordRegister(number) ? value : static_cast<std::uint16_t>(value << 8);
    switch (lane) {
        case DataLane::Low: return Low8(word);
        case DataLane::High: return static_cast<std::uint16_t>(word >> 8);
        case DataLane::Both: return word;
    }
    return word;
}

void Gf1Card::writeRegister(std::uint8_t number, std::uint16_t value) {
    Gf1Voice& voice = selectedVoice();
    undescribed_ |= 1u << (voiceSelect_ & 0x1F);  // a card-wide register too: a bit more described than need be
    switch (static_cast<Gf1Register>(number)) {
        // Voice registers, on the selected voice.
        case Gf1Register::VoiceControl: voice.control = WrittenControl(value); break;
        case Gf1Register::FrequencyControl: voice.frequency = value; break;  // bit 0 unused
        case Gf1Register::LoopStartHigh: voice.loopStart = WithHighHalf(voice.loopStart, value); break;
        case Gf1Register::LoopStartLow: voice.loopStart = WithLowHalf(voice.loopStart, value); break;
        case Gf1Register::LoopEndHigh: voice.loopEnd = WithHighHalf(voice.loopEnd, value); break;
        case Gf1Register::LoopEndLow: voice.loopEnd = WithLowHalf(voice.loopEnd, value); break;
        case Gf1Register::RampRate: voice.rampRate = Low8(value); break;
        case Gf1Register::RampStart: voice.rampStart = Low8(value); break;
        case Gf1Register::RampEnd: voice.rampEnd = Low8(value); break;
        case Gf1Register::CurrentVolume: voice.volume = value >> 4; break;  // bits 3-0 unused
        case Gf1Register::CurrentAddressHigh: voice.position = WithHighHalf(voice.position, value); break;
        case Gf1Register::CurrentAddressLow: voice.position = WithLowHalf(voice.position, value); break;
        case Gf1Register::Pan: voice.pan = Low8(value) & 0x0F; break;
        case Gf1Register::RampControl: voice.setRampControl(WrittenControl(value)); break;
        // Card-wide registers.
        case Gf1Register::ActiveVoices: setActiveVoices(Low8(value)); break;       // changes the mixing rate
        case Gf1Register::DmaControl: dmaControl_ = Low8(value); break;            // stored; no DMA
        case Gf1Register::DramAddressLow: dramAddressLow_ = value; break;          // card address bits 15-0
        case Gf1Register::DramAddressHigh: dramAddressHigh_ = Low8(value); break;  // bits 19-16 in bits 3-0
        case Gf1Register::TimerControl: timerControl_ = Low8(value); break;        // stored; no timers
        case Gf1Register::SamplingControl: samplingControl_ = Low8(value); break;  // stored; no sampling
        case Gf1Register::Reset:  // bit 0 clear holds the chip in reset
            reset_ = Low8(value);
            if (!(reset_ & kRun)) resetChip();
            break;
        default: break;  // read forms and unknown numbers take no writes
    }
}

std::uint16_t Gf1Card::readRegister(std::uint8_t number) const {
    const Gf1Voice& voice = selectedVoice();
    switch (static_cast<Gf1Register>(number)) {
        // Read forms of the voice registers, on the selected voice.
        case Gf1Register::VoiceControlRead: return voice.control;  // with the chip's stopped and direction bits
        case Gf1Register::FrequencyControlRead: return voice.frequency;
        case Gf1Register::LoopStartHighRead: return HighHalf(voice.loopStart);
        case Gf1Register::LoopStartLowRead: return LowHalf(voice.loopStart);
        case Gf1Register::LoopEndHighRead: return HighHalf(voice.loopEnd);
        case Gf1Register::LoopEndLowRead: return LowHalf(voice.loopEnd);
        case Gf1Register::RampRateRead: return voice.rampRate;
        case Gf1Register::RampStartRead: return voice.rampStart;
        case Gf1Register::RampEndRead: return voice.rampEnd;
        case Gf1Register::CurrentVolumeRead: return static_cast<std::uint16_t>(voice.volume << 4);  // where the ramp is
        case Gf1Register::CurrentAddressHighRead: return HighHalf(voice.position);  // where the voice plays
        case Gf1Register::CurrentAddressLowRead: return LowHalf(voice.position);
        case Gf1Register::PanRead: return voice.pan;
        case Gf1Register::RampControlRead: return voice.rampControl;
        // Card-wide registers.
        case Gf1Register::ActiveVoicesRead: return activeVoices_;
        case Gf1Register::IrqSourceRead: return 0;  // no interrupt pending
        case Gf1Register::DmaControl: return dmaControl_;
        case Gf1Register::TimerControl: return timerControl_;
        case Gf1Register::SamplingControl: return samplingControl_;
        default: return 0;  // no read form
    }
}

void Gf1Card::resetChip() {
    voices_.fill(Gf1Voice{});
    undescribed_ = kEveryVoice;
    setActiveVoices(0xC0 | (Gf1MixingClock::kFewestVoices - 1));
    dmaControl_ = 0;
    timerControl_ = 0;
    samplingControl_ = 0;
}

}  // namespace machine
