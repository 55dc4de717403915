#include "platform/Ports.h"

#include "platform/MachineBinding.h"

namespace platform {
namespace {

using machine::PortAccess;

void Traced(machine::Machine& m, PortAccess access, std::uint16_t port, std::uint16_t value) {
    if (m.tracingPorts()) m.trace().portAccessed(m.now(), access, port, value);
}

}  // namespace

void PortOut8(std::uint16_t port, std::uint8_t value) {
    machine::Machine& m = BoundMachine();
    Traced(m, PortAccess::Out8, port, value);
    m.bus().out8(port, value, m.now());
    Spend(m.profile().portAccess);
}

void PortOut16(std::uint16_t port, std::uint16_t value) {
    machine::Machine& m = BoundMachine();
    Traced(m, PortAccess::Out16, port, value);
    m.bus().out16(port, value, m.now());
    Spend(m.profile().portAccess);
}

std::uint8_t PortIn8(std::uint16_t port) {
    machine::Machine& m = BoundMachine();
    const std::uint8_t value = m.bus().in8(port, m.now());
    Traced(m, PortAccess::In8, port, value);
    Spend(m.profile().portAccess);
    return value;
}

std::uint16_t PortIn16(std::uint16_t port) {
    machine::Machine& m = BoundMachine();
    const std::uint16_t value = m.bus().in16(port, m.now());
    Traced(m, PortAccess::In16, port, value);
    Spend(m.profile().portAccess);
    return value;
}

void PortSkip() { Spend(BoundMachine().profile().portAccess); }

}  // namespace platform
