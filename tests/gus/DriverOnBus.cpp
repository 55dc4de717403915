#include "DriverOnBus.h"

#include "gus/Gus.h"

namespace gus_test {

machine::MachineConfig DriverOnBus::ConfigWith(const Environment& environment) {
    machine::MachineConfig config;
    config.cardPort = std::nullopt;  // the scripted card stands in for the machine's own
    config.environment = environment;
    return config;
}

DriverOnBus::DriverOnBus(std::optional<std::uint16_t> cardBase, const Environment& environment)
    : machine_(ConfigWith(environment), drive_, {}), binding_(machine_) {
    card.base = cardBase;
    machine_.bus().map(0x0000, 0xFFFF, card, 0);
    gus::GusSetInitialState();
    gus::GusBase = cardBase.value_or(0);  // as if detection had found it there
}

std::vector<Access> DriverOnBus::newAccesses() { return std::exchange(card.log, {}); }

std::vector<Access> Sequence(std::initializer_list<std::vector<Access>> pieces) {
    std::vector<Access> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

std::vector<Access> Reg8(std::uint8_t reg, std::uint8_t value) {
    return {Out8(kRegisterSelect, reg), Out8(kDataHigh, value)};
}

std::vector<Access> Reg16(std::uint8_t reg, std::uint16_t value) {
    return {Out8(kRegisterSelect, reg), Out16(kDataLow, value)};
}

std::vector<Access> Read8(std::uint8_t reg, std::uint8_t value) {
    return {Out8(kRegisterSelect, reg), In8(kDataHigh, value)};
}

std::vector<Access> Delay() { return std::vector<Access>(7, In8(kDelayPort, 0xFF)); }

}  // namespace gus_test
