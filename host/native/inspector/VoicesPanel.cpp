#include <algorithm>
#include <cmath>
#include <vector>

#include "host/native/inspector/Panels.h"

namespace host {
namespace {

constexpr ImU32 kWave = IM_COL32(0x70, 0x90, 0xD0, 0xFF);
constexpr ImU32 kLoop = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kPosition = IM_COL32(0xFF, 0x50, 0x50, 0xFF);

// The level of a 12-bit volume: 2^E * (256 + M), E in bits 11-8 and M in
// bits 7-0, against full level 0xFFF.
double VolumeDb(std::uint16_t volume) {
    const double gain = std::ldexp(256.0 + (volume & 0xFF), (volume >> 8) & 0xF);
    return 20 * std::log10(gain / std::ldexp(511.0, 15));
}

const char* RampName(machine::RampState ramp) {
    switch (ramp) {
        case machine::RampState::Rising: return "rising";
        case machine::RampState::Falling: return "falling";
        case machine::RampState::Stopped: break;
    }
    return "still";
}

// A mark across the bar at `x`, two pixels wide.
void Mark(ImDrawList& drawList, float x, float top, float height, ImU32 colour) {
    drawList.AddRectFilled(ImVec2(std::floor(x) - 1, top), ImVec2(std::floor(x) + 1, top + height), colour);
}

// The sample as a band of columns, when it was read, and the loop's bounds
// and the voice's place over it.
void DrawBar(const VoiceWaveform* waveform, const machine::VoiceState& voice, float height) {
    const ImVec2 from = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    drawList.AddRectFilled(from, ImVec2(from.x + width, from.y + height), IM_COL32(0x18, 0x18, 0x20, 0xFF));
    ImGui::Dummy(ImVec2(width, height));
    const double first = waveform ? waveform->first : std::min({voice.loopStart, voice.loopEnd, voice.address});
    const double last = waveform ? waveform->last : std::max({voice.loopStart, voice.loopEnd, voice.address}) + 1;
    const auto xOf = [&](double address) {
        return from.x + width * static_cast<float>((address - first) / (last - first));
    };
    if (waveform) {
        const float middle = from.y + height / 2;
        const float scale = height / 2 / 32768.0f;
        const std::size_t columns = waveform->lowest.size();
        for (std::size_t column = 0; column < columns; ++column) {
            const float x = from.x + width * (static_cast<float>(column) + 0.5f) / static_cast<float>(columns);
            drawList.AddLine(ImVec2(x, middle - static_cast<float>(waveform->highest[column]) * scale),
                             ImVec2(x, middle - static_cast<float>(waveform->lowest[column]) * scale + 1), kWave);
        }
    }
    for (const double bound : {voice.loopStart, voice.loopEnd}) Mark(drawList, xOf(bound), from.y, height, kLoop);
    Mark(drawList, xOf(voice.address), from.y, height, kPosition);
}

// The waveform read for `voice`, if any.
const VoiceWaveform* WaveformOf(const InspectedFrame& frame, int voice) {
    for (const VoiceWaveform& waveform : frame.waveforms)
        if (waveform.voice == voice) return &waveform;
    return nullptr;
}

}  // namespace

void ShowVoices(const InspectedFrame& frame) {
    const machine::CardState& card = *frame.state.card;
    std::vector<int> running;
    for (std::size_t voice = 0; voice < card.voices.size(); ++voice)
        if (card.voices[voice].running) running.push_back(static_cast<int>(voice));
    ImGui::Separator();
    ImGui::Text("voices: %zu running of %d active, %llu port accesses", running.size(), card.activeVoices,
                static_cast<unsigned long long>(card.portAccesses));
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float barHeight = 2 * ImGui::GetTextLineHeight();
    const float each = line + barHeight + ImGui::GetStyle().ItemSpacing.y;
    for (std::size_t shown = 0; shown < running.size(); ++shown) {
        // The voices that do not fit are counted instead.
        const std::size_t left = running.size() - shown;
        if (left > 1 && ImGui::GetContentRegionAvail().y < each + line) {
            ImGui::Text("and %zu more", left);
            return;
        }
        const machine::VoiceState& voice = card.voices[static_cast<std::size_t>(running[shown])];
        ImGui::Text("%2d  %6.1f dB (%s)  pan %2d  %8.1f Hz  %s%s%s%s", running[shown], VolumeDb(voice.volume),
                    RampName(voice.ramp), voice.pan, voice.pitchHz, voice.looping ? "loop" : "once",
                    voice.bidirectional ? " both ways" : "", voice.backward ? " backward" : "",
                    voice.sixteenBit ? " 16-bit" : "");
        DrawBar(WaveformOf(frame, running[shown]), voice, barHeight);
    }
}

}  // namespace host
