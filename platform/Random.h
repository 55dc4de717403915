#pragma once
// Pseudo-random integers, uniform in 0 to n - 1, seeded once from the time of day.

#include <cstdint>

namespace platform {

void SeedRandomFromClock();
// A number in 0 to n - 1; 0 when n is 0.
std::uint16_t RandomBelow(std::uint16_t n);

}  // namespace platform
