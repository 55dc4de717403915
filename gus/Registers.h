#pragma once
// The driver's own routines for reaching the card: its ports relative to
// GusBase, the GF1 registers behind the select port, and the voice-select
// cache. Only the driver calls them.

#include <cstdint>

#include "gus/Gus.h"
#include "gus/GusPorts.h"

namespace gus {

// Port accesses relative to GusBase. With GusBase 0 (no card) they leave the
// port alone, since base + offset would be other hardware of the PC: writes
// are dropped and reads give all ones, as from an empty bus. Each still takes
// the time of its access, so the program keeps its pace without a card.
void CardOut8(CardPort port, std::uint8_t value);
void CardOut16(CardPort port, std::uint16_t value);
std::uint8_t CardIn8(CardPort port);
std::uint16_t CardIn16(CardPort port);

// Writes the register number to the register-select port.
void SelectRegister(Register reg);
// A register of the card as a whole (or of the voice already selected).
void WriteRegister8(Register reg, std::uint8_t value);
void WriteRegister16(Register reg, std::uint16_t value);
std::uint8_t ReadRegister8(Register reg);
std::uint16_t ReadRegister16(Register reg);

// SelectedVoice when no voice is recorded: matches no voice number.
inline constexpr std::uint8_t kNoVoiceSelected = 0xFF;

// Selects the voice unless the cache says it is selected already.
void SelectVoiceCached(std::uint8_t voice);

// A register of one voice, through the cache.
void WriteVoiceRegister8(std::uint8_t voice, Register reg, std::uint8_t value);
void WriteVoiceRegister16(std::uint8_t voice, Register reg, std::uint16_t value);
// Read, mask, set and write back voice control or ramp control.
void ModifyVoiceControl(std::uint8_t voice, std::uint8_t andMask, std::uint8_t orBits);
void ModifyRampControl(std::uint8_t voice, std::uint8_t andMask, std::uint8_t orBits);
// A card address into an address register pair of the voice already selected.
void WriteAddress(Register high, CardAddress address);

// Holds the chip in reset, then lets it run, each followed by two settle delays.
void HoldResetThenRun();

}  // namespace gus
