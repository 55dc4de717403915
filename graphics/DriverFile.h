#pragma once
// The graphics driver file EGAVGA.BGI, in this library's own format.
//
// All numbers are little-endian.
//
//   offset  size  field
//   0       8     magic: the text "KQGRDRV" and the byte 0x1A (DOS end of text,
//                 so TYPE on the file shows only the magic)
//   8       2     format version: 1
//   10      2     the driver number the file serves (9, VGA)
//   12      2     payload length P, 1 to kMaxPayload
//   14      P     payload
//   14 + P  4     CRC-32 of bytes 0 to 13 + P (header and payload)
//   The file ends right there: its length is exactly 18 + P.
//
// Payload:
//   0       1     mode count N, 1 to kMaxModes
//   1       8 N   N mode records: mode number, width, height, colours (2 bytes each)
//   1 + 8 N 1     name length K
//   2 + 8 N K     the driver's name, printable ASCII
//   The name ends the payload.
//
// The parser is a pure function over bytes: it reads nothing outside the span
// it is given and accepts only a file that follows the layout to the byte.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace graphics {

inline constexpr std::uint16_t kDriverFileVersion = 1;
inline constexpr std::size_t kMaxPayload = 4096;
inline constexpr std::size_t kMaxModes = 16;

struct DriverMode {
    std::uint16_t mode = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t colours = 0;
    friend bool operator==(const DriverMode&, const DriverMode&) = default;
};

struct DriverDescription {
    std::uint16_t driver = 0;
    std::vector<DriverMode> modes;
    std::string name;
    friend bool operator==(const DriverDescription&, const DriverDescription&) = default;
};

struct ParsedDriverFile {
    std::int16_t result = 0;        // grOk, or grInvalidDriver for a file not in this format
    DriverDescription description;  // valid only when result is grOk
};

// Reads a driver file; any deviation from the layout gives grInvalidDriver.
ParsedDriverFile ParseDriverFile(std::span<const std::uint8_t> bytes);

// The file's bytes for a description; the description must fit the limits above.
std::vector<std::uint8_t> EncodeDriverFile(const DriverDescription& description);

// The driver this library draws through: VGA, mode VGAHi, 640x480 with 16 colours.
DriverDescription StandardVgaDriver();

}  // namespace graphics
