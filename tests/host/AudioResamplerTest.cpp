#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "host/native/sound/AudioResampler.h"

namespace {

using machine::kMillisecond;
using machine::kSecond;
using machine::MachineTime;
using machine::StereoSample;

constexpr double kOut = 48000.0;

// A sine at `hz` sampled at `rateHz`, `count` samples from sample `first` on.
std::vector<StereoSample> Sine(double hz, double rateHz, std::size_t first, std::size_t count) {
    std::vector<StereoSample> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double v = 10000.0 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(first + i) / rateHz);
        samples[i] = {static_cast<std::int16_t>(v), static_cast<std::int16_t>(-v)};
    }
    return samples;
}

// Feeds `seconds` of a 1 kHz sine at `rateHz` from `start` on, in card-sized chunks.
void PushSine(host::AudioResampler& resampler, MachineTime start, double rateHz, double seconds,
              std::vector<StereoSample>& out) {
    const auto total = static_cast<std::size_t>(seconds * rateHz);
    for (std::size_t done = 0; done < total;) {
        const std::size_t chunk = std::min<std::size_t>(733, total - done);
        const auto at = start + static_cast<MachineTime>(static_cast<double>(done) * kSecond / rateHz);
        const auto samples = Sine(1000.0, rateHz, done, chunk);
        resampler.push(at, rateHz, samples, out);
        done += chunk;
    }
}

// Sign changes of the left channel in [first, last).
int ZeroCrossings(const std::vector<StereoSample>& s, std::size_t first, std::size_t last) {
    int crossings = 0;
    for (std::size_t i = first + 1; i < last; ++i) crossings += (s[i - 1].left < 0) != (s[i].left < 0);
    return crossings;
}

double Peak(const std::vector<StereoSample>& s, std::size_t first, std::size_t last) {
    int peak = 0;
    for (std::size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(int{s[i].left}));
    return peak;
}

TEST(AudioResampler, LengthFollowsMachineTimeAcrossRateChangesAndPauses) {
    host::AudioResampler resampler(kOut);
    std::vector<StereoSample> out;
    // 0.25 s of silence before the card starts, 1 s at 14 voices, a 0.5 s
    // pause, 1 s at 32 voices, and the run ends 0.1234567 s later.
    PushSine(resampler, 250 * kMillisecond, 617400.0 / 14, 1.0, out);
    PushSine(resampler, 1750 * kMillisecond, 617400.0 / 32, 1.0, out);
    const MachineTime end = 2750 * kMillisecond + 123'456'700;
    resampler.finishUntil(end, out);

    EXPECT_EQ(out.size(), static_cast<std::size_t>(std::llround(static_cast<double>(end) * kOut / kSecond)));
    EXPECT_EQ(Peak(out, 0, 11'900), 0) << "silence before the card starts";
    EXPECT_EQ(Peak(out, 60'500, 83'500), 0) << "the pause between the segments";
    EXPECT_EQ(Peak(out, 132'500, out.size()), 0) << "silence after the card stops";
    // A 1 kHz tone stays 1 kHz at the output rate: two crossings a millisecond.
    EXPECT_NEAR(ZeroCrossings(out, 14'400, 57'600), 1800, 2);
    EXPECT_NEAR(ZeroCrossings(out, 86'400, 129'600), 1800, 2);
    EXPECT_GT(Peak(out, 14'400, 57'600), 9000);
    EXPECT_NEAR(out[20'000].right, -out[20'000].left, 2) << "channels stay apart";
}

TEST(AudioResampler, NoInputGivesSilenceOfTheRunLength) {
    host::AudioResampler resampler(kOut);
    std::vector<StereoSample> out;
    resampler.finishUntil(3 * kSecond + 10'417, out);  // just over half a sample rounds up
    EXPECT_EQ(out.size(), 144'001u);
    EXPECT_EQ(Peak(out, 0, out.size()), 0);
}

TEST(AudioResampler, OutputPositionTracksTheStartOfSound) {
    // A click 1 s in lands 48000 samples in, whatever the input rate.
    for (const double rate : {617400.0 / 14, 617400.0 / 20, 617400.0 / 32}) {
        host::AudioResampler resampler(kOut);
        std::vector<StereoSample> out;
        std::vector<StereoSample> click(200);
        click[0] = {20000, 20000};
        resampler.push(kSecond, rate, click, out);
        resampler.finishUntil(2 * kSecond, out);
        ASSERT_EQ(out.size(), 96'000u);
        std::size_t loudest = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::abs(out[i].left) > std::abs(out[loudest].left)) loudest = i;
        EXPECT_NEAR(static_cast<double>(loudest), 48'000.0, 1.0) << rate;
    }
}

}  // namespace
