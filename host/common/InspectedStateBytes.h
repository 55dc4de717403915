#pragma once
// A frame's inspected state as bytes, for the page: the program keeps the
// states and hands the shown one over as bytes to the inspector's own module
// (loaded only when the inspector is first opened), which reads them back
// and computes the view there. Everything the state holds goes across but
// the machine's facts (its profile and palette timing, the same for a whole
// run), in the program's own byte order: both ends are the same build.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/common/FrameStates.h"

namespace host {

// Replaces `bytes` with those of `inspected`.
void WriteInspectedState(const InspectedState& inspected, std::vector<std::uint8_t>& bytes);

// The state written in `bytes`; none when they end before it does.
std::optional<InspectedState> ReadInspectedState(std::span<const std::uint8_t> bytes);

}  // namespace host
