#pragma once
// Byte and word access to ISA I/O ports. A word access puts its low byte at
// the port and its high byte at the port plus one.

#include <cstdint>

namespace platform {

void PortOut8(std::uint16_t port, std::uint8_t value);
void PortOut16(std::uint16_t port, std::uint16_t value);
std::uint8_t PortIn8(std::uint16_t port);
std::uint16_t PortIn16(std::uint16_t port);

// Takes as long as one port access and reaches no port: a driver that leaves
// an absent device alone still keeps the pace it has with the device there.
void PortSkip();

}  // namespace platform
