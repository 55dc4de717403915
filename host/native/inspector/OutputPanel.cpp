#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/native/inspector/Panels.h"

namespace host {
namespace {

constexpr ImU32 kTrace = IM_COL32(0x60, 0xE0, 0x80, 0xFF);
constexpr ImU32 kBackground = IM_COL32(0x18, 0x18, 0x20, 0xFF);

// Decibels below full scale of a 16-bit peak; silence shows as -96.
double PeakDb(int peak) { return peak == 0 ? -96.0 : 20 * std::log10(peak / 32768.0); }

// One channel over the frame, each column from its least to its greatest sample.
void DrawTrace(const std::vector<machine::StereoSample>& output, bool left, ImVec2 from, ImVec2 size) {
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    drawList.AddRectFilled(from, ImVec2(from.x + size.x, from.y + size.y), kBackground);
    const float middle = from.y + size.y / 2;
    drawList.AddLine(ImVec2(from.x, middle), ImVec2(from.x + size.x, middle), IM_COL32(0x40, 0x40, 0x50, 0xFF));
    if (output.empty()) return;
    const auto columns = static_cast<std::size_t>(size.x);
    for (std::size_t column = 0; column < columns; ++column) {
        const std::size_t first = column * output.size() / columns;
        const std::size_t last = std::max(first + 1, (column + 1) * output.size() / columns);
        int lowest = 32767, highest = -32768;
        for (std::size_t i = first; i < last && i < output.size(); ++i) {
            const int sample = left ? output[i].left : output[i].right;
            lowest = std::min(lowest, sample);
            highest = std::max(highest, sample);
        }
        const float x = from.x + static_cast<float>(column) + 0.5f;
        const float scale = size.y / 2 / 32768.0f;
        drawList.AddLine(ImVec2(x, middle - static_cast<float>(highest) * scale),
                         ImVec2(x, middle - static_cast<float>(lowest) * scale + 1), kTrace);
    }
}

// A level meter from -60 dB to full scale.
void DrawMeter(double db, ImVec2 from, ImVec2 size) {
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    drawList.AddRectFilled(from, ImVec2(from.x + size.x, from.y + size.y), kBackground);
    const auto lit = static_cast<float>(std::clamp((db + 60) / 60, 0.0, 1.0));
    drawList.AddRectFilled(ImVec2(from.x, from.y + size.y * (1 - lit)), ImVec2(from.x + size.x, from.y + size.y),
                           db > -3 ? kMarked : kTrace);
}

}  // namespace

void ShowOutput(const machine::CardState& card, float height) {
    ImGui::Separator();
    int peakLeft = 0, peakRight = 0;
    for (const machine::StereoSample sample : card.output) {
        peakLeft = std::max(peakLeft, std::abs(int{sample.left}));
        peakRight = std::max(peakRight, std::abs(int{sample.right}));
    }
    ImGui::Text("output: %zu samples at %.1f Hz, peak L %.1f dB, R %.1f dB", card.output.size(), card.mixingRateHz,
                PeakDb(peakLeft), PeakDb(peakRight));
    const float meterWidth = 10;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float traceWidth = ImGui::GetContentRegionAvail().x - 2 * (meterWidth + spacing);
    const float traceHeight = (height - ImGui::GetStyle().ItemSpacing.y) / 2;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    DrawTrace(card.output, true, at, ImVec2(traceWidth, traceHeight));
    DrawTrace(card.output, false, ImVec2(at.x, at.y + height - traceHeight), ImVec2(traceWidth, traceHeight));
    const float meters = at.x + traceWidth + spacing;
    DrawMeter(PeakDb(peakLeft), ImVec2(meters, at.y), ImVec2(meterWidth, height));
    DrawMeter(PeakDb(peakRight), ImVec2(meters + meterWidth + spacing, at.y), ImVec2(meterWidth, height));
    ImGui::Dummy(ImVec2(traceWidth + 2 * (meterWidth + spacing), height));
}

}  // namespace host
