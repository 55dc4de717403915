#pragma once
// The GF1's output gains as 16-bit fixed-point factors, 65536 being 1.0.

#include <cstdint>

namespace machine {

inline constexpr int kGainShift = 16;

// The gain of a 12-bit volume: 2^E * (256 + M) with E in bits 11-8 and M in
// bits 7-0, scaled so 0xFFF is 1.0 and 0xEFF exactly 0.5; volume 0 is silence.
std::int32_t VolumeGain(std::uint16_t volume);

// The left and right gains of a pan position 0 (left) to 15 (right).
struct PanGains {
    std::int32_t left;
    std::int32_t right;
};
PanGains PanGain(std::uint8_t pan);

}  // namespace machine
