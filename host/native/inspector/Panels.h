#pragma once
// The parts of the inspector's panel, each drawn into the ImGui frame in
// progress: the beam strip along the picture, then, top to bottom, the
// program's moment, the palette, the card's output and its voices.

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "host/common/HeardVoices.h"
#include "host/common/InspectorModel.h"
#include "host/common/WindowScale.h"

namespace host {

// Where the voices' rows lie across the panel, from its top, for the clicks on them.
struct VoiceRows {
    struct Row {
        int voice = 0;  // InspectorPanel::kVoicesHeading for the heading line
        float top = 0, bottom = 0;
    };
    std::vector<Row> rows;
};

// Lays the panel out for the frame shown (null: its state is not known),
// noting where the voices' rows went in `rows`.
void ShowPanels(const InspectorView* frame, const PictureRect& picture, const HeardVoices& heard, VoiceRows& rows);

// A band from `left`, `width` wide, along the picture's height, with a mark
// at the line each palette write of the frame tore.
void DrawBeamStrip(ImDrawList& drawList, const InspectorView& frame, const PictureRect& picture, float left,
                   float width);
// The frame, its machine time, the scene and the last graphics call.
void ShowProgram(const InspectorView& frame);
// The 16 entries: colour, register and levels; those the frame wrote marked.
void ShowPalette(const InspectorView& frame);
// Left and right over the frame, and their peak levels.
void ShowOutput(const InspectorView::Card& card, float height);
// Each running voice: where it plays in its sample, its volume, pan and
// pitch, and whether the listener hears it.
void ShowVoices(const InspectorView::Card& card, const HeardVoices& heard, VoiceRows& rows);
// A run of columns, each from its least to its greatest sample, across `size` from `from`.
void DrawColumns(ImDrawList& drawList, const Columns& columns, ImVec2 from, ImVec2 size, ImU32 colour);

// A 0x00RRGGBB colour for ImGui.
constexpr ImU32 ColourOf(std::uint32_t rgb) { return IM_COL32(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 0xFF); }
inline constexpr ImU32 kMarked = IM_COL32(0xFF, 0xD0, 0x30, 0xFF);  // what the frame changed
inline const ImVec4 kMarkedText{1.0f, 0.82f, 0.19f, 1.0f};

}  // namespace host
