#pragma once
// A machine whose whole port bus is a scripted card, bound to the program, so
// the driver's port accesses can be checked one by one.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedCard.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace gus_test {

// The card's ports at base 0x220.
inline constexpr std::uint16_t kBase = 0x220;
inline constexpr std::uint16_t kIrqStatus = kBase + 0x006;
inline constexpr std::uint16_t kVoiceSelect = kBase + 0x102;
inline constexpr std::uint16_t kRegisterSelect = kBase + 0x103;
inline constexpr std::uint16_t kDataLow = kBase + 0x104;
inline constexpr std::uint16_t kDataHigh = kBase + 0x105;
inline constexpr std::uint16_t kDramData = kBase + 0x107;
inline constexpr std::uint16_t kDelayPort = 0x300;

using Environment = std::vector<std::pair<std::string, std::string>>;

class DriverOnBus {
public:
    // The driver starts as loaded, but with GusBase at `cardBase`, where the
    // scripted card answers; none: no card, GusBase 0.
    explicit DriverOnBus(std::optional<std::uint16_t> cardBase = kBase, const Environment& environment = {});

    ScriptedCard card;

    // The accesses recorded since the last call.
    std::vector<Access> newAccesses();

private:
    static machine::MachineConfig ConfigWith(const Environment& environment);

    machine::RamDisk drive_;
    machine::Machine machine_;
    platform::MachineBinding binding_;
};

// Concatenates pieces of an expected access sequence.
std::vector<Access> Sequence(std::initializer_list<std::vector<Access>> pieces);
// An 8-bit or 16-bit register write at base 0x220, without voice selection.
std::vector<Access> Reg8(std::uint8_t reg, std::uint8_t value);
std::vector<Access> Reg16(std::uint8_t reg, std::uint16_t value);
// An 8-bit register read giving `value`.
std::vector<Access> Read8(std::uint8_t reg, std::uint8_t value);
// The settle delay: seven reads of port 0x300, which nothing answers.
std::vector<Access> Delay();

}  // namespace gus_test
