#pragma once
// Reals are IEEE doubles; a real becomes a pixel coordinate by rounding to the
// nearest integer, halves away from zero.

#include <cmath>
#include <cstdint>

namespace platform {

inline std::int16_t RoundToInteger(double value) { return static_cast<std::int16_t>(std::lround(value)); }

}  // namespace platform
