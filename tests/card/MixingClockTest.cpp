// The mixing rate, the moments of the output samples in machine time, and
// the stream from machine time 0 on.

#include <gtest/gtest.h>

#include "CardRig.h"

namespace card_test {
namespace {

using machine::kMillisecond;
using machine::kSecond;
using machine::MachineTime;

// Samples with moment before `span`, at 617400 / voices Hz from moment 0.
std::uint64_t SamplesBefore(MachineTime span, std::uint64_t voices) {
    std::uint64_t count = 0;
    while (SampleMoment(count, voices) < span) ++count;
    return count;
}

TEST(CardMixingClock, RateFollowsTheActiveVoices) {
    struct Row {
        std::optional<std::uint8_t> activeVoicesRegister;  // none: never written
        int voices;
        double rateHz;
    };
    const Row rows[] = {
        {std::nullopt, 14, 44100.0}, {0xCD, 14, 44100.0},  {0xC0, 14, 44100.0},  {0xCB, 14, 44100.0},
        {0xCF, 16, 38587.5},         {0xDF, 32, 19293.75}, {0x1F, 32, 19293.75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.voices);
        CardRig rig;
        if (row.activeVoicesRegister) rig.write8(0x0E, *row.activeVoicesRegister);
        const auto& samples = rig.outputUntil(kSecond);
        EXPECT_EQ(samples.size(), SamplesBefore(kSecond, row.voices));
        ASSERT_FALSE(rig.audio.blocks.empty());
        EXPECT_EQ(rig.audio.blocks.front().firstSampleTime, 0u);  // from machine time 0, even idle
        for (const MixedBlock& block : rig.audio.blocks) EXPECT_EQ(block.rateHz, row.rateHz);
        EXPECT_EQ(rig.machine().card()->mixingRateHz(), row.rateHz);
    }
    EXPECT_EQ(SamplesBefore(kSecond, 14), 44100u);
    EXPECT_EQ(SamplesBefore(kSecond, 32), 19294u);
}

TEST(CardMixingClock, SampleMomentsStayExactAcrossARateChange) {
    CardRig rig;
    const MachineTime change = 10 * kMillisecond + 123;
    rig.outputUntil(change / 2);  // a catch-up in between changes nothing
    rig.advanceTo(change);
    rig.setVoices(32);
    const MachineTime end = 3 * kSecond + 7;
    const auto& samples = rig.outputUntil(end);

    // Old samples up to the change, then the new rate from where the next old sample was due.
    const std::uint64_t before = SamplesBefore(change, 14);
    const MachineTime origin = SampleMoment(before, 14);
    std::uint64_t after = 0;
    while (origin + SampleMoment(after, 32) < end) ++after;
    ASSERT_EQ(samples.size(), before + after);

    std::uint64_t index = 0;
    for (const MixedBlock& block : rig.audio.blocks) {
        const bool old = index < before;
        const MachineTime expected = old ? SampleMoment(index, 14) : origin + SampleMoment(index - before, 32);
        EXPECT_EQ(block.firstSampleTime, expected) << "block at sample " << index;
        EXPECT_EQ(block.rateHz, old ? 44100.0 : 19293.75);
        EXPECT_LE(block.count, machine::Gf1Card::kBlockSamples);
        index += block.count;
        EXPECT_TRUE(index <= before || !old) << "a block straddles the rate change";
    }
}

TEST(CardMixingClock, CatchingUpTwiceAtOneMomentAddsNothing) {
    CardRig rig;
    rig.outputUntil(5 * kMillisecond);
    const std::size_t blocks = rig.audio.blocks.size();
    const std::size_t samples = rig.outputUntil(5 * kMillisecond).size();
    EXPECT_EQ(rig.audio.blocks.size(), blocks);
    EXPECT_EQ(samples, SamplesBefore(5 * kMillisecond, 14));
}

}  // namespace
}  // namespace card_test
