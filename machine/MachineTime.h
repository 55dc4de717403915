#pragma once
// Machine time: nanoseconds since the simulated PC was switched on. Nothing in
// the machine or the program reads any other time.

#include <cstdint>

namespace machine {

using MachineTime = std::uint64_t;

inline constexpr MachineTime kNanosecond = 1;
inline constexpr MachineTime kMicrosecond = 1'000;
inline constexpr MachineTime kMillisecond = 1'000'000;
inline constexpr MachineTime kSecond = 1'000'000'000;

}  // namespace machine
