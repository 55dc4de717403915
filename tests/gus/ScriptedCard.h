#pragma once
// A scripted stand-in for the card, mapped over the whole port bus: it
// records every access the driver makes, keeps card memory behind the memory
// address registers, and answers register reads from a script. Other ports
// read 0xFF, as an empty bus does.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "machine/PortBus.h"
#include "machine/Sinks.h"

namespace gus_test {

struct Access {
    machine::PortAccess kind;
    std::uint16_t port;
    std::uint16_t value;
    bool operator==(const Access&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Access& access);

inline Access Out8(std::uint16_t port, std::uint16_t value) { return {machine::PortAccess::Out8, port, value}; }
inline Access Out16(std::uint16_t port, std::uint16_t value) { return {machine::PortAccess::Out16, port, value}; }
inline Access In8(std::uint16_t port, std::uint16_t value) { return {machine::PortAccess::In8, port, value}; }
inline Access In16(std::uint16_t port, std::uint16_t value) { return {machine::PortAccess::In16, port, value}; }

class ScriptedCard final : public machine::PortDevice {
public:
    // Where the card answers; none: the bus only records.
    std::optional<std::uint16_t> base;
    std::uint32_t memoryBytes = 1024 * 1024;
    // A device whose memory data port only gives back the last byte written.
    bool echoesLastByte = false;
    // What a read of the data ports gives with this register selected (0 otherwise).
    std::map<std::uint8_t, std::uint16_t> registerReads;

    std::vector<Access> log;
    // Every byte written to the memory data port, with its address, present or not.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> memoryWrites;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1024 * 1024, 0);

    std::uint8_t read8(std::uint16_t port, machine::MachineTime) override;
    void write8(std::uint16_t port, std::uint8_t value, machine::MachineTime) override;
    std::uint16_t read16(std::uint16_t port, machine::MachineTime) override;
    void write16(std::uint16_t port, std::uint16_t value, machine::MachineTime) override;

private:
    // The card-side port the access reaches, as an offset from the base, if any.
    std::optional<std::uint16_t> cardOffset(std::uint16_t port) const;
    std::uint32_t memoryAddress() const { return (addressHigh_ & 0x0Fu) << 16 | addressLow_; }

    std::uint8_t selectedRegister_ = 0;
    std::uint16_t addressLow_ = 0;
    std::uint8_t addressHigh_ = 0;
    std::uint8_t lastByte_ = 0;
};

}  // namespace gus_test
