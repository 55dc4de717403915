#pragma once
// The parts of the inspector's panel, each drawn into the ImGui frame in
// progress: the beam strip along the picture, then, top to bottom, the
// program's moment, the palette, the card's output and its voices.

#include <imgui.h>

#include <cstdint>

#include "host/common/WindowScale.h"
#include "host/native/window/InspectedFrame.h"

namespace host {

// Lays the panel out for the frame shown (null: its state is not known).
void ShowPanels(const InspectedFrame* frame, const PictureRect& picture);

// A band from `left`, `width` wide, along the picture's height, with a mark
// at the line of each palette write the frame scanned out.
void DrawBeamStrip(ImDrawList& drawList, const machine::DisplayState& display, const PictureRect& picture, float left,
                   float width);
// The frame, its machine time, the scene and the last graphics call.
void ShowProgram(const InspectedFrame& frame);
// The 16 entries: colour, register and levels; those the frame wrote marked.
void ShowPalette(const InspectedFrame& frame);
// Left and right over the frame, and their peak levels.
void ShowOutput(const machine::CardState& card, float height);
// Each running voice: where it plays in its sample, its volume, pan and pitch.
void ShowVoices(const InspectedFrame& frame);

// A 0x00RRGGBB colour for ImGui.
constexpr ImU32 ColourOf(std::uint32_t rgb) { return IM_COL32(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 0xFF); }
inline constexpr ImU32 kMarked = IM_COL32(0xFF, 0xD0, 0x30, 0xFF);  // what the frame changed
inline const ImVec4 kMarkedText{1.0f, 0.82f, 0.19f, 1.0f};

}  // namespace host
