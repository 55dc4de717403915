#include <cstddef>

#include "host/native/inspector/Panels.h"

namespace host {
namespace {

// Whether the frame wrote the entry, or the colour register it selects.
bool Written(const machine::DisplayState& display, std::size_t entry) {
    for (const machine::PaletteWrite& write : display.writes) {
        const bool entryWritten =
            write.kind == machine::PaletteWrite::Kind::PaletteEntry && write.index == static_cast<int>(entry);
        const bool colourWritten = write.kind == machine::PaletteWrite::Kind::ColourRegister &&
                                   write.index == static_cast<int>(display.entries[entry]);
        if (entryWritten || colourWritten) return true;
    }
    return false;
}

void ShowEntry(const InspectedFrame& frame, std::size_t entry) {
    const machine::DisplayState& display = frame.state.display;
    const bool written = Written(display, entry);
    const float size = ImGui::GetTextLineHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    drawList.AddRectFilled(at, ImVec2(at.x + 2 * size, at.y + size), ColourOf(frame.entryColours[entry]));
    if (written) drawList.AddRect(ImVec2(at.x - 1, at.y - 1), ImVec2(at.x + 2 * size + 1, at.y + size + 1), kMarked);
    ImGui::Dummy(ImVec2(2 * size, size));
    ImGui::SameLine();
    const machine::Rgb6 colour = display.colours[entry];
    if (written) ImGui::PushStyleColor(ImGuiCol_Text, kMarkedText);
    ImGui::Text("%2zu: reg %2d  %2d %2d %2d", entry, display.entries[entry], colour.red, colour.green, colour.blue);
    if (written) ImGui::PopStyleColor();
}

}  // namespace

void ShowPalette(const InspectedFrame& frame) {
    ImGui::Separator();
    const std::size_t writes = frame.state.display.writes.size();
    std::size_t inRetrace = 0;
    for (const machine::PaletteWrite& write : frame.state.display.writes) inRetrace += !write.line;
    ImGui::Text("palette: %zu writes this frame, %zu in the retrace", writes, inRetrace);
    if (!ImGui::BeginTable("palette", 2)) return;
    constexpr std::size_t kRows = machine::VgaDisplay::kPaletteEntries / 2;
    for (std::size_t row = 0; row < kRows; ++row) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ShowEntry(frame, row);
        ImGui::TableNextColumn();
        ShowEntry(frame, row + kRows);
    }
    ImGui::EndTable();
}

}  // namespace host
