#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "host/native/inspector/Panels.h"
#include "host/native/window/InspectorPanel.h"

namespace host {
namespace {

constexpr ImU32 kWave = IM_COL32(0x70, 0x90, 0xD0, 0xFF);
constexpr ImU32 kLoop = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kPosition = IM_COL32(0xFF, 0x50, 0x50, 0xFF);
constexpr ImU32 kOwnOutput = IM_COL32(0x60, 0xE0, 0x80, 0xFF);

const char* RampName(machine::RampState ramp) {
    switch (ramp) {
        case machine::RampState::Rising: return "rising";
        case machine::RampState::Falling: return "falling";
        case machine::RampState::Stopped: break;
    }
    return "still";
}

// A level in dB, or silence.
std::string DbText(std::optional<double> db) {
    char text[24] = "silence";
    if (db) std::snprintf(text, sizeof text, "%.2f dB", *db);
    return text;
}

// The voice's values, beside the mouse.
void ShowValues(const InspectorView::Voice& voice) {
    ImGui::SetTooltip("voice %d\nvolume %s, ramp %s to %s\npan %d, %.3f Hz\nat %.3f in %.3f to %.3f%s%s%s",
                      voice.number, DbText(voice.volumeDb).c_str(), RampName(voice.ramp),
                      DbText(voice.rampTargetDb).c_str(), voice.pan, voice.pitchHz, voice.address, voice.loopStart,
                      voice.loopEnd, voice.looping ? ", looping" : ", once", voice.bidirectional ? " both ways" : "",
                      voice.backward ? ", backward now" : "");
}

// A mark across the bar at `x`, two pixels wide.
void Mark(ImDrawList& drawList, float x, float top, float height, ImU32 colour) {
    drawList.AddRectFilled(ImVec2(std::floor(x) - 1, top), ImVec2(std::floor(x) + 1, top + height), colour);
}

// A band across the panel, `height` high, with `columns` drawn over it; its place and size.
ImVec4 Band(const Columns& columns, float height, ImU32 background, ImU32 colour) {
    const ImVec2 from = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    drawList.AddRectFilled(from, ImVec2(from.x + width, from.y + height), background);
    ImGui::Dummy(ImVec2(width, height));
    DrawColumns(drawList, columns, from, ImVec2(width, height), colour);
    return ImVec4(from.x, from.y, width, height);
}

// The sample as a band of columns, and the loop's bounds and the voice's place over it.
void DrawBar(const InspectorView::Voice& voice, float height) {
    const ImVec4 bar = Band(voice.waveform, height, IM_COL32(0x18, 0x18, 0x20, 0xFF), kWave);
    if (ImGui::IsItemHovered()) ShowValues(voice);
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    const auto xOf = [&](double along) { return bar.x + bar.z * static_cast<float>(along); };
    for (const double bound : {voice.loopFrom, voice.loopTo}) Mark(drawList, xOf(bound), bar.y, height, kLoop);
    Mark(drawList, xOf(voice.place), bar.y, height, kPosition);
}

}  // namespace

void ShowVoices(const InspectorView::Card& card, const HeardVoices& heard, VoiceRows& rows) {
    ImGui::Separator();
    // The heading says what the listener hears; a click on it hears every voice again.
    const float headingTop = ImGui::GetCursorScreenPos().y;
    const auto accesses = static_cast<unsigned long long>(card.portAccesses);
    if (heard.every())
        ImGui::Text("voices: %zu running of %d active, %llu port accesses", card.voices.size(), card.activeVoices,
                    accesses);
    else
        ImGui::TextColored(kMarkedText, "voices: %zu of %d active, %llu port accesses; %s", card.voices.size(),
                           card.activeVoices, accesses, heard.describe().c_str());
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(heard.every() ? "click a voice to hear it alone, right-click to mute it"
                                        : "click here to hear every voice");
    rows.rows.push_back({InspectorPanel::kVoicesHeading, headingTop, ImGui::GetCursorScreenPos().y});
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float barHeight = 2 * ImGui::GetTextLineHeight();
    const float scopeHeight = ImGui::GetTextLineHeight();
    const float each = line + barHeight + scopeHeight + 2 * ImGui::GetStyle().ItemSpacing.y;
    for (std::size_t shown = 0; shown < card.voices.size(); ++shown) {
        // The voices that do not fit are counted instead.
        const std::size_t left = card.voices.size() - shown;
        if (left > 1 && ImGui::GetContentRegionAvail().y < each + line) {
            ImGui::Text("and %zu more", left);
            return;
        }
        const InspectorView::Voice& voice = card.voices[shown];
        const float top = ImGui::GetCursorScreenPos().y;
        char volume[16] = "silent";
        if (voice.volumeDb) std::snprintf(volume, sizeof volume, "%6.1f dB", *voice.volumeDb);
        const bool muted = !heard.heard(voice.number);
        if (muted) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::Text("%2d  %s (%s)  pan %2d  %8.1f Hz  %s%s%s%s", voice.number, volume, RampName(voice.ramp), voice.pan,
                    voice.pitchHz, voice.looping ? "loop" : "once", voice.bidirectional ? " both ways" : "",
                    voice.backward ? " backward" : "", voice.sixteenBit ? " 16-bit" : "");
        if (muted) ImGui::PopStyleColor();
        if (muted || heard.alone(voice.number)) {
            ImGui::SameLine();
            ImGui::TextColored(kMarkedText, muted ? "muted" : "alone");
        }
        DrawBar(voice, barHeight);
        // The voice's own output over the frame, as an oscilloscope.
        Band(voice.scope, scopeHeight, IM_COL32(0x10, 0x10, 0x18, 0xFF), kOwnOutput);
        rows.rows.push_back({voice.number, top, ImGui::GetCursorScreenPos().y});
    }
}

}  // namespace host
