#pragma once
// The page's inspector, the program's side: while it is open, the machine's
// state of every frame on its way to the canvas is kept (FrameStates), so
// the frame shown (playing, paused or stepped) has its own state at hand,
// and the page's models module gets it as bytes to compute the inspector's
// view from (PageModels). While it is closed, a run is made without a state
// sink and costs nothing more.

#include <cstdint>
#include <span>

#include "host/common/FrameStates.h"

namespace host::web {

// The inspector's states for a run being made: none while it is closed.
FrameStates* StatesForRun();
// Opens or closes the inspector. Opened on a run made without it, the run is
// replayed to the frame shown (exactly, as a seek), which then has its state.
void SetInspecting(bool open);
// The state of the frame on the canvas as bytes (InspectedStateBytes), empty
// when it is not kept (the inspector was closed when it was made).
std::span<const std::uint8_t> ShownStateBytes();
// The card's memory as its mixer reads it (machine::Gf1Memory, 1 MiB); null without a card.
const std::uint8_t* CardMemory();
// The output the card mixed over the frame on the canvas, at the mixing rate;
// empty when there is none.
std::span<const machine::StereoSample> ShownOutput();

}  // namespace host::web
