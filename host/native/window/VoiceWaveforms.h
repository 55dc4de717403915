#pragma once
// The stretch of card memory a voice plays, summed up for the inspector's
// bar: its loop, widened to take in where the voice is now.

#include <cstdint>

#include "host/native/window/InspectedFrame.h"

namespace host {

// `memory` is the card's memory as the mixer reads it (1 MiB); `columns` the bar's width.
VoiceWaveform WaveformOf(int voice, const machine::VoiceState& state, const std::uint8_t* memory, int columns);

}  // namespace host
