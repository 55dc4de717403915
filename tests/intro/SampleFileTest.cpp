// The sample file the build makes: a few seconds of unclipped 8-bit audio
// that loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "IntroRun.h"

namespace intro_test {
namespace {

// The voices play it at about 8290 samples a second (frequency control 221 with 16 voices).
constexpr double kPlaybackHz = 8290;

TEST(SampleFile, IsAFewSecondsOfUnclippedSoundCenteredOnSilence) {
    const std::vector<std::uint8_t> sample = BuiltSampleFile();
    const double seconds = sample.size() / kPlaybackHz;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 4.0);
    const auto [low, high] = std::minmax_element(sample.begin(), sample.end());
    EXPECT_GT(*low, 0);  // nothing at the limits: not clipped
    EXPECT_LT(*high, 255);
    EXPECT_GT(*high - *low, 160);  // but using most of the range
    const double mean = std::accumulate(sample.begin(), sample.end(), 0.0) / static_cast<double>(sample.size());
    EXPECT_NEAR(mean, 128, 1);
}

// The card plays the last sample interpolated toward the next address, which
// holds 0 (the midpoint, byte 128 of the file), then wraps to the first: so
// the first must be the midpoint, and the last lead into it without a step.
TEST(SampleFile, FlowsFromItsEndIntoItsStartWithoutAStep) {
    const std::vector<std::uint8_t> sample = BuiltSampleFile();
    ASSERT_GT(sample.size(), 100u);
    EXPECT_EQ(sample.front(), 128);
    std::vector<int> steps;
    for (std::size_t i = 1; i < sample.size(); ++i) steps.push_back(std::abs(sample[i] - sample[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int typicalStep = steps[steps.size() / 2];
    const int loopStep = std::abs(sample.front() - sample.back());
    EXPECT_LE(loopStep, std::max(typicalStep * 2, 2)) << "median step " << typicalStep;
}

}  // namespace
}  // namespace intro_test
