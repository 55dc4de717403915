#pragma once
// The GF1 card's port offsets, register numbers and control bits, as the
// card decodes them. Ports are offsets from the card's base port.

#include <cstdint>

namespace machine {

enum class Gf1Port : std::uint16_t {
    IrqStatus = 0x006,       // read: pending interrupts
    VoiceSelect = 0x102,     // the voice the voice registers address
    RegisterSelect = 0x103,  // the register the data ports address
    DataLow = 0x104,         // 16-bit data, or the low byte of it
    DataHigh = 0x105,        // the high byte; the value of an 8-bit register
    DramData = 0x107,        // the on-board memory byte at the DRAM address
};

// Register numbers as written to the register-select port. Voice registers
// (0x00-0x0D) act on the selected voice and are read under their number | 0x80.
enum class Gf1Register : std::uint8_t {
    VoiceControl = 0x00,
    FrequencyControl = 0x01,
    LoopStartHigh = 0x02,
    LoopStartLow = 0x03,
    LoopEndHigh = 0x04,
    LoopEndLow = 0x05,
    RampRate = 0x06,
    RampStart = 0x07,
    RampEnd = 0x08,
    CurrentVolume = 0x09,
    CurrentAddressHigh = 0x0A,
    CurrentAddressLow = 0x0B,
    Pan = 0x0C,
    RampControl = 0x0D,
    ActiveVoices = 0x0E,
    DmaControl = 0x41,
    DramAddressLow = 0x43,
    DramAddressHigh = 0x44,
    TimerControl = 0x45,
    SamplingControl = 0x49,
    Reset = 0x4C,

    VoiceControlRead = 0x80,
    FrequencyControlRead = 0x81,
    LoopStartHighRead = 0x82,
    LoopStartLowRead = 0x83,
    LoopEndHighRead = 0x84,
    LoopEndLowRead = 0x85,
    RampRateRead = 0x86,
    RampStartRead = 0x87,
    RampEndRead = 0x88,
    CurrentVolumeRead = 0x89,
    CurrentAddressHighRead = 0x8A,
    CurrentAddressLowRead = 0x8B,
    PanRead = 0x8C,
    RampControlRead = 0x8D,
    ActiveVoicesRead = 0x8E,
    IrqSourceRead = 0x8F,
};

inline constexpr std::uint8_t kVoiceRegisterReadForm = 0x80;

// 16-bit registers take both data ports; the others are 8 bits wide and live
// on the data-high port.
constexpr bool IsWordRegister(std::uint8_t number) {
    if (number == 0x43) return true;
    if (number >= kVoiceRegisterReadForm) number = static_cast<std::uint8_t>(number - kVoiceRegisterReadForm);
    return (number >= 0x01 && number <= 0x05) || (number >= 0x09 && number <= 0x0B);
}

// Bits shared by voice control (0x00) and volume ramp control (0x0D).
enum Gf1ControlBit : std::uint8_t {
    kStopped = 0x01,     // set by the chip at a non-looping end, or written
    kStop = 0x02,        // stop request; runs only with bits 0 and 1 clear
    kSixteenBit = 0x04,  // voice: 16-bit samples (ramp: roll over, stored only)
    kLoop = 0x08,
    kBidirectional = 0x10,  // turns at either end; only together with kLoop
    kIrqEnable = 0x20,      // stored only
    kBackward = 0x40,       // voice: plays backwards; ramp: moves downwards
    kIrqPending = 0x80,     // never set: no interrupt is simulated
};

// Reset register (0x4C) bits.
enum Gf1ResetBit : std::uint8_t {
    kRun = 0x01,           // 0 holds the chip in reset
    kOutputEnable = 0x02,  // the digital-to-analogue output
    kIrqsEnable = 0x04,    // stored only
};

}  // namespace machine
