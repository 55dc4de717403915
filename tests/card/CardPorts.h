#pragma once
// A card's registers reached through its ports at a moment, as the driver
// reaches them: the register's number at base + 0x103, its value at + 0x104
// (16 bits) or + 0x105 (8 bits). For the tests and benchmarks that drive a
// card directly, without a machine around it.

#include <cstdint>

#include "machine/Gf1Card.h"
#include "machine/MachineTime.h"

namespace card_test {

struct CardPorts {
    machine::Gf1Card& card;
    machine::MachineTime at = 0;

    void write8(std::uint8_t reg, std::uint8_t value) {
        card.write8(0x103, reg, at);
        card.write8(0x105, value, at);
    }
    void write16(std::uint8_t reg, std::uint16_t value) {
        card.write8(0x103, reg, at);
        card.write16(0x104, value, at);
    }
    std::uint8_t read8(std::uint8_t reg) {
        card.write8(0x103, reg, at);
        return card.read8(0x105, at);
    }
    std::uint16_t read16(std::uint8_t reg) {
        card.write8(0x103, reg, at);
        return card.read16(0x104, at);
    }
    void selectVoice(std::uint8_t voice) { card.write8(0x102, voice, at); }
    // A 20.9 address in the register pair from `highReg` on.
    void address(std::uint8_t highReg, std::uint32_t address) {
        write16(highReg, static_cast<std::uint16_t>(address >> 7));
        write16(static_cast<std::uint8_t>(highReg + 1), static_cast<std::uint16_t>((address & 0x7F) << 9));
    }
};

}  // namespace card_test
