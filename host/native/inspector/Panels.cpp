#include "host/native/inspector/Panels.h"

#include "host/native/window/InspectorPanel.h"

namespace host {
namespace {

constexpr float kStripWidth = 12;
constexpr float kGap = 4;
constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

void ShowPanels(const InspectedFrame* frame, const PictureRect& picture) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    if (frame) DrawBeamStrip(*ImGui::GetBackgroundDrawList(), frame->state.display, picture, 0, kStripWidth);
    ImGui::SetNextWindowPos(ImVec2(kStripWidth + kGap, 0));
    ImGui::SetNextWindowSize(ImVec2(size.x - kStripWidth - kGap, size.y));
    ImGui::Begin("inspector", nullptr, kFixed);
    if (!frame) {
        ImGui::TextWrapped("The machine's state shows from the next frame it scans out.");
    } else {
        ShowProgram(*frame);
        ShowPalette(*frame);
        if (frame->state.card) {
            // The output takes a fixed share of a tall panel; the voices the rest.
            ShowOutput(*frame->state.card, size.y > 2 * kPictureHeight - 1 ? 200.0f : 96.0f);
            ShowVoices(*frame);
        } else {
            ImGui::Separator();
            ImGui::TextUnformatted("No sound card in the machine.");
        }
    }
    ImGui::End();
}

}  // namespace host
