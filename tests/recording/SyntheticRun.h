#pragma once
// A run made up for recording: pictures like the intro's (mostly black, thin
// coloured lines that move, blocks of caption-like text that change) and the
// card's output as a tone, handed to the sinks as the machine would, with
// machine times. Shared by the recording tests and benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "machine/Sinks.h"
#include "machine/VgaDisplay.h"

namespace recording_test {

using machine::MachineTime;
using machine::VgaDisplay;

constexpr int kWidth = VgaDisplay::kWidth;
constexpr int kHeight = VgaDisplay::kHeight;
constexpr double kCardRateHz = 617'400.0 / 16;  // the card with 16 active voices
constexpr double kToneHz = 1000.0;
constexpr double kToneAmplitude = 12'000.0;

// The picture changes on even frames only, so odd frames are the same as the one before.
inline std::vector<std::uint32_t> SyntheticPicture(std::uint64_t frame) {
    const auto step = static_cast<int>(frame / 2);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    auto at = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    // Fans of lines from two moving centres, as the mirrored-lines scene draws them.
    for (int line = 0; line < 24; ++line) {
        const std::uint32_t colour =
            0x202020u * static_cast<std::uint32_t>(line % 7 + 1) ^ 0x00A050u * static_cast<std::uint32_t>(line % 3);
        for (int y = 0; y < kHeight; ++y) {
            const int x = (step * 3 + line * 26 + y * (line - 12) / 8) % kWidth;
            at((x + kWidth) % kWidth, y) = colour;
        }
    }
    // A caption of 8x16 cells whose lit pixels depend on the caption shown (a new one every 30 steps).
    const auto caption = static_cast<std::uint32_t>(step / 30);
    for (int cell = 0; cell < 40; ++cell)
        for (int row = 0; row < 16; ++row)
            for (int bit = 0; bit < 8; ++bit) {
                const std::uint32_t hash =
                    (caption * 2654435761u) ^ static_cast<std::uint32_t>(cell * 97 + row * 13 + bit * 7);
                if ((hash * 2246822519u) >> 29 < 3) at(160 + cell * 8 + bit, 400 + row) = 0xFCFC54;
            }
    return pixels;
}

inline machine::ScannedFrame FrameOf(std::uint64_t number, const std::vector<std::uint32_t>& pixels) {
    return {.number = number,
            .start = VgaDisplay::FrameMoment(number),
            .pixels = pixels,
            .sameAsPrevious = number % 2 == 1};
}

// The card's output from `from` up to `until`: silence before `toneStart`, the tone from it on.
inline std::vector<machine::StereoSample> CardOutput(MachineTime from, MachineTime until, MachineTime toneStart) {
    const auto first = static_cast<std::uint64_t>(std::ceil(from * kCardRateHz / 1e9));
    const auto end = static_cast<std::uint64_t>(std::ceil(until * kCardRateHz / 1e9));
    std::vector<machine::StereoSample> samples;
    for (std::uint64_t i = first; i < end; ++i) {
        const double t = i / kCardRateHz;
        const double level =
            t * 1e9 < toneStart ? 0.0 : kToneAmplitude * std::sin(2 * M_PI * kToneHz * (t - toneStart / 1e9));
        const auto value = static_cast<std::int16_t>(std::lround(level));
        samples.push_back({value, value});
    }
    return samples;
}

inline MachineTime CardSampleTime(MachineTime at) {
    return static_cast<MachineTime>(std::ceil(at * kCardRateHz / 1e9) * 1e9 / kCardRateHz);
}

enum class SoundArrives { WithEachFrame, AllAtTheEnd, Never };

// Hands the recorder every frame the display begins before `end`, and the
// card's output up to `end`.
template <typename Recorder>
void FeedSyntheticRun(Recorder& recorder, MachineTime end, SoundArrives sound, MachineTime toneStart) {
    std::vector<std::uint32_t> pixels;
    for (std::uint64_t f = 0; VgaDisplay::FrameMoment(f) < end; ++f) {
        if (f % 2 == 0) pixels = SyntheticPicture(f);
        recorder.frameScannedOut(FrameOf(f, pixels));
        if (sound == SoundArrives::WithEachFrame) {
            const MachineTime from = VgaDisplay::FrameMoment(f);
            const auto samples = CardOutput(from, std::min(end, VgaDisplay::FrameMoment(f + 1)), toneStart);
            recorder.audioMixed(CardSampleTime(from), kCardRateHz, samples);
        }
    }
    if (sound == SoundArrives::AllAtTheEnd) recorder.audioMixed(0, kCardRateHz, CardOutput(0, end, toneStart));
}

}  // namespace recording_test
