#pragma once
// The card's port map and the GF1 registers the driver uses. All ports but
// the delay port lie at fixed offsets from the card's base port.

#include <cstdint>

namespace gus {

// Offsets from the base port.
enum class CardPort : std::uint16_t {
    IrqStatus = 0x006,       // read once by the reset, value discarded
    VoiceSelect = 0x102,     // the voice that registers 0x00-0x0D address
    RegisterSelect = 0x103,  // the register the two data ports address
    DataLow = 0x104,         // a 16-bit register's value, low byte here, high byte at 0x105
    DataHigh = 0x105,        // an 8-bit register's value
    DramData = 0x107,        // the card-memory byte at the DRAM address in 0x43/0x44
};

// Read seven times for the settle delay; a fixed port, not relative to the base.
inline constexpr std::uint16_t kDelayPort = 0x300;
inline constexpr int kDelayReads = 7;

// GF1 register numbers. A voice register is read under its number plus 0x80.
enum class Register : std::uint8_t {
    VoiceControl = 0x00,
    FrequencyControl = 0x01,
    LoopStartHigh = 0x02,
    LoopEndHigh = 0x04,
    RampRate = 0x06,
    RampStart = 0x07,
    RampEnd = 0x08,
    CurrentVolume = 0x09,
    CurrentAddressHigh = 0x0A,
    Pan = 0x0C,
    RampControl = 0x0D,
    ActiveVoices = 0x0E,
    DmaControl = 0x41,
    DramAddressLow = 0x43,   // card address bits 15-0
    DramAddressHigh = 0x44,  // card address bits 23-16
    TimerControl = 0x45,
    SamplingControl = 0x49,
    Reset = 0x4C,
    VoiceControlRead = 0x80,
    CurrentAddressHighRead = 0x8A,
    CurrentAddressLowRead = 0x8B,
    RampControlRead = 0x8D,
    IrqSourceRead = 0x8F,
};

// The low register of an address pair follows its high register.
constexpr Register LowHalfOf(Register high) { return static_cast<Register>(static_cast<std::uint8_t>(high) + 1); }

// An address register pair: the high register holds card address bits 19-7
// in its bits 12-0; the low one bits 6-0 in its bits 15-9, above a 9-bit
// fraction of a byte position.
inline constexpr int kHighAddressShift = 7;
inline constexpr std::uint16_t kHighAddressBits = 0x1FFF;
inline constexpr std::uint32_t kLowAddressBits = 0x7F;
inline constexpr int kLowAddressShift = 9;

// Values of the reset register.
inline constexpr std::uint8_t kResetHold = 0;           // the chip held in reset
inline constexpr std::uint8_t kResetRun = 1;            // the chip runs
inline constexpr std::uint8_t kResetRunWithOutput = 7;  // runs, output and interrupts enabled

// Both stop bits of voice and ramp control.
inline constexpr std::uint8_t kStopBits = 0x03;
inline constexpr std::uint8_t kClearStopBits = 0xFC;
// What the mode operations keep of voice control (stop and interrupt bits)
// and of ramp control (also roll over and the end interrupt).
inline constexpr std::uint8_t kVoiceModeKeptBits = 0x83;
inline constexpr std::uint8_t kRampModeKeptBits = 0xA7;
// The top two bits of the active-voices register are written as 1.
inline constexpr std::uint8_t kActiveVoicesFixedBits = 0xC0;

// The card has 32 voices and 20 address lines; the driver keeps voice numbers
// and card addresses inside them by masking, as the card itself would decode them.
inline constexpr std::uint8_t kVoiceNumberMask = 0x1F;
inline constexpr std::uint32_t kCardAddressMask = 0xFFFFF;

}  // namespace gus
