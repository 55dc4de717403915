#pragma once
// How far machine time runs ahead of the wall clock in a real-time run. A
// frame completes (15 ms after its first line) before its moment to be shown
// comes, and the sound has room for the resampler, which hands its output out
// in blocks of about 21 ms, and the device's 10 ms buffer: the queue swings
// between about 15 and 40 ms and never runs dry.

#include "machine/MachineTime.h"

namespace host {

inline constexpr machine::MachineTime kRealTimeLead = 40 * machine::kMillisecond;

}  // namespace host
