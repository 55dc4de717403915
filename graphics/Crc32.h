#pragma once
// CRC-32 as Ethernet and zip use it: reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF. CRC-32 of "123456789" is 0xCBF43926.

#include <cstdint>
#include <span>

namespace graphics {

// The CRC-32 of `bytes`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace graphics
