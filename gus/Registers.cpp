#include "gus/Registers.h"

namespace gus {
namespace {

std::uint8_t Number(Register reg) { return static_cast<std::uint8_t>(reg); }

// Read under the register's read form, and-mask, or-in, and write back once.
void ModifyControl(std::uint8_t voice, Register readForm, Register writeForm, std::uint8_t andMask,
                   std::uint8_t orBits) {
    SelectVoiceCached(voice);
    const std::uint8_t current = ReadRegister8(readForm);
    WriteRegister8(writeForm, static_cast<std::uint8_t>((current & andMask) | orBits));
}

}  // namespace

void SelectRegister(Register reg) { CardOut8(CardPort::RegisterSelect, Number(reg)); }

void WriteRegister8(Register reg, std::uint8_t value) {
    SelectRegister(reg);
    CardOut8(CardPort::DataHigh, value);
}

void WriteRegister16(Register reg, std::uint16_t value) {
    SelectRegister(reg);
    CardOut16(CardPort::DataLow, value);
}

std::uint8_t ReadRegister8(Register reg) {
    SelectRegister(reg);
    return CardIn8(CardPort::DataHigh);
}

std::uint16_t ReadRegister16(Register reg) {
    SelectRegister(reg);
    return CardIn16(CardPort::DataLow);
}

// Voice numbers above 31 are masked to the card's 32 voices, so the cache and
// the card agree on which voice a number means.
void SelectVoiceCached(std::uint8_t voice) {
    const auto masked = static_cast<std::uint8_t>(voice & kVoiceNumberMask);
    if (masked == SelectedVoice) return;
    SelectedVoice = masked;
    CardOut8(CardPort::VoiceSelect, masked);
}

void WriteVoiceRegister8(std::uint8_t voice, Register reg, std::uint8_t value) {
    SelectVoiceCached(voice);
    WriteRegister8(reg, value);
}

void WriteVoiceRegister16(std::uint8_t voice, Register reg, std::uint16_t value) {
    SelectVoiceCached(voice);
    WriteRegister16(reg, value);
}

void ModifyVoiceControl(std::uint8_t voice, std::uint8_t andMask, std::uint8_t orBits) {
    ModifyControl(voice, Register::VoiceControlRead, Register::VoiceControl, andMask, orBits);
}

void ModifyRampControl(std::uint8_t voice, std::uint8_t andMask, std::uint8_t orBits) {
    ModifyControl(voice, Register::RampControlRead, Register::RampControl, andMask, orBits);
}

// The fraction is written as 0, so the voice stands at a whole byte.
void WriteAddress(Register high, CardAddress address) {
    const CardAddress masked = address & kCardAddressMask;
    WriteRegister16(high, static_cast<std::uint16_t>(masked >> kHighAddressShift));
    WriteRegister16(LowHalfOf(high), static_cast<std::uint16_t>((masked & kLowAddressBits) << kLowAddressShift));
}

}  // namespace gus
