#pragma once
// Byte and word access to ISA I/O ports. A word access puts its low byte at
// the port and its high byte at the port plus one.

#include <cstdint>

namespace platform {

void PortOut8(std::uint16_t port, std::uint8_t value);
void PortOut16(std::uint16_t port, std::uint16_t value);
std::uint8_t PortIn8(std::uint16_t port);
std::uint16_t PortIn16(std::uint16_t port);

}  // namespace platform
