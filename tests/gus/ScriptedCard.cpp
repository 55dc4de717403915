/*
 * Records each access in full, then decodes it against the base to imitate the card. A write to
 * port 0x103 latches a register number, and later accesses to the data ports 0x104 and 0x105 are
 * understood through that latch, so the order of writes matters. Registers 0x43 and 0x44 together
 * hold the memory address that port 0x107 reads and writes. The address does not advance by
 * itself: the driver has to set it again for another byte.
 */
#include "ScriptedCard.h"

#include <iomanip>

namespace gus_test {
namespace {

constexpr std::uint16_t kRegisterSelect = 0x103;
constexpr std::uint16_t kDataLow = 0x104;
constexpr std::uint16_t kDataHigh = 0x105;
constexpr std::uint16_t kDramData = 0x107;
constexpr std::uint8_t kDramAddressLow = 0x43;
constexpr std::uint8_t kDramAddressHigh = 0x44;

const char* KindName(machine::PortAccess kind) {
    switch (kind) {
        case machine::PortAccess::Out8: return "out8";
        case machine::PortAccess::Out16: return "out16";
        case machine::PortAccess::In8: return "in8";
        case machine::PortAccess::In16: return "in16";
    }
    // Reached only by a kind outside the four cases.
    return "?";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Access& access) {
    return out << KindName(access.kind) << std::hex << std::uppercase << " 0x" << access.port << " 0x" << access.value
               << std::dec;
}

// An empty result compares unequal to every port constant, so without a base, or below it, the
// callers only log. With base 0x220, port 0x323 gives 0x103.
std::optional<std::uint16_t> ScriptedCard::cardOffset(std::uint16_t port) const {
    if (!base || port < *base) return std::nullopt;
    return static_cast<std::uint16_t>(port - *base);
}

std::uint8_t ScriptedCard::read8(std::uint16_t port, machine::MachineTime) {
    std::uint8_t value = 0xFF;
    const auto offset = cardOffset(port);
    if (offset == kDataHigh) {
        // The script's low byte answers here, although this is the high data port: a scripted 0x0B
        // reads as 0x0B. A register without an entry gains one of 0.
        value = static_cast<std::uint8_t>(registerReads[selectedRegister_]);
    } else if (offset == kDramData) {
        const std::uint32_t address = memoryAddress();
        // Echoing wins over memory. Otherwise addresses from memoryBytes up read 0xFF, as absent
        // memory.
        value = echoesLastByte ? lastByte_ : address < memoryBytes ? memory[address] : 0xFF;
    }
    log.push_back(In8(port, value));
    return value;
}

void ScriptedCard::write8(std::uint16_t port, std::uint8_t value, machine::MachineTime) {
    log.push_back(Out8(port, value));
    const auto offset = cardOffset(port);
    if (offset == kRegisterSelect) selectedRegister_ = value;
    if (offset == kDataHigh && selectedRegister_ == kDramAddressHigh) addressHigh_ = value;
    if (offset == kDramData) {
        lastByte_ = value;
        // Logged before the size check, so tests also see writes to absent memory.
        memoryWrites.emplace_back(memoryAddress(), value);
        if (memoryAddress() < memoryBytes) memory[memoryAddress()] = value;
    }
}

std::uint16_t ScriptedCard::read16(std::uint16_t port, machine::MachineTime) {
    const std::uint16_t value = cardOffset(port) == kDataLow ? registerReads[selectedRegister_] : 0xFFFF;
    log.push_back(In16(port, value));
    return value;
}

void ScriptedCard::write16(std::uint16_t port, std::uint16_t value, machine::MachineTime) {
    log.push_back(Out16(port, value));
    // The low address part arrives as one 16-bit write, the high part as a byte through write8.
    if (cardOffset(port) == kDataLow && selectedRegister_ == kDramAddressLow) addressLow_ = value;
}

}  // namespace gus_test
