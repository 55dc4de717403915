#pragma once
// How far machine time runs ahead of the wall clock in a real-time run. The
// audio device keeps about this much sound queued, and a frame completes
// (15 ms after its first line) before its moment to be shown comes.

#include "machine/MachineTime.h"

namespace host {

inline constexpr machine::MachineTime kRealTimeLead = 30 * machine::kMillisecond;

}  // namespace host
