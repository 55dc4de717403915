#include "gus/Registers.h"

namespace gus {
namespace {

std::uint16_t LowWord(CardAddress address) { return static_cast<std::uint16_t>(address); }
std::uint8_t Bank(CardAddress address) { return static_cast<std::uint8_t>(address >> 16); }

// The card's memory address registers point at the byte. The operations
// below mask addresses to the card's 20 address lines first, so an address
// above 0xFFFFF wraps within the card's memory instead of leaving it.
void PointAt(CardAddress address) {
    WriteRegister16(Register::DramAddressLow, LowWord(address));
    WriteRegister8(Register::DramAddressHigh, Bank(address));
}

// Moves the memory address on to the byte after `address`. Usually only the
// low register changes; at the end of a 64 KiB bank the carry goes into the
// high register too, so the second byte of a word is really the next byte.
void StepToNextByte(CardAddress address) {
    const CardAddress next = (address + 1) & kCardAddressMask;
    WriteRegister16(Register::DramAddressLow, LowWord(next));
    if (Bank(next) != Bank(address)) WriteRegister8(Register::DramAddressHigh, Bank(next));
}

std::uint8_t LowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value); }
std::uint8_t HighByte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

}  // namespace

void GusPoke(CardAddress address, std::uint8_t value) {
    PointAt(address & kCardAddressMask);
    CardOut8(CardPort::DramData, value);
}

std::uint8_t GusPeek(CardAddress address) {
    PointAt(address & kCardAddressMask);
    return CardIn8(CardPort::DramData);
}

void GusPokeWord(CardAddress address, std::uint16_t value) {
    const CardAddress first = address & kCardAddressMask;
    PointAt(first);
    CardOut8(CardPort::DramData, LowByte(value));
    StepToNextByte(first);
    CardOut8(CardPort::DramData, HighByte(value));
}

std::uint16_t GusPeekWord(CardAddress address) {
    const CardAddress first = address & kCardAddressMask;
    PointAt(first);
    const std::uint8_t low = CardIn8(CardPort::DramData);
    StepToNextByte(first);
    const std::uint8_t high = CardIn8(CardPort::DramData);
    return static_cast<std::uint16_t>(low | high << 8);
}

}  // namespace gus
