#include "host/native/inspector/Panels.h"

#include "host/native/window/InspectorPanel.h"

namespace host {
namespace {

constexpr float kStripWidth = 12;
constexpr float kGap = 4;
// Fixed in place; it takes the mouse's place only, for the values under it.
constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;

}  // namespace

void ShowPanels(const InspectorView* frame, const PictureRect& picture, const HeardVoices& heard, VoiceRows& rows) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    if (frame) DrawBeamStrip(*ImGui::GetBackgroundDrawList(), *frame, picture, 0, kStripWidth);
    ImGui::SetNextWindowPos(ImVec2(kStripWidth + kGap, 0));
    ImGui::SetNextWindowSize(ImVec2(size.x - kStripWidth - kGap, size.y));
    ImGui::Begin("inspector", nullptr, kFixed);
    if (!frame) {
        ImGui::TextWrapped("The machine's state shows from the next frame it scans out.");
    } else {
        ShowProgram(*frame);
        ShowPalette(*frame);
        if (frame->card) {
            // The output takes a fixed share of a tall panel; the voices the rest.
            ShowOutput(*frame->card, size.y > 2 * kPictureHeight - 1 ? 200.0f : 96.0f);
            ShowVoices(*frame->card, heard, rows);
        } else {
            ImGui::Separator();
            ImGui::TextUnformatted("No sound card in the machine.");
        }
    }
    ImGui::End();
}

void DrawColumns(ImDrawList& drawList, const Columns& columns, ImVec2 from, ImVec2 size, ImU32 colour) {
    const float middle = from.y + size.y / 2;
    const float scale = size.y / 2 / 32768.0f;
    const std::size_t count = columns.lowest.size();
    for (std::size_t column = 0; column < count; ++column) {
        const float x = from.x + size.x * (static_cast<float>(column) + 0.5f) / static_cast<float>(count);
        drawList.AddLine(ImVec2(x, middle - static_cast<float>(columns.highest[column]) * scale),
                         ImVec2(x, middle - static_cast<float>(columns.lowest[column]) * scale + 1), colour);
    }
}

}  // namespace host
