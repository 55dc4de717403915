#pragma once
// The millisecond wait of the console layer: a busy wait; 0 returns at once.

#include <cstdint>

namespace platform {

void WaitMilliseconds(std::uint16_t milliseconds);

}  // namespace platform
