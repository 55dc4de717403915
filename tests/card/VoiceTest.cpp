// What the voices play: pitch, loops, interpolation, volume, pan, 16-bit
// samples, the sum, and what reset and the output bit do to it.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "CardRig.h"

namespace card_test {
namespace {

using machine::StereoSample;

// Card memory where the byte at address a holds a (0 to 127): at full volume,
// panned left, a voice's left channel is its address times 256.
void FillWithAddresses(CardRig& rig) {
    // A signed byte tops out at 127, so the ramp cannot go further without breaking the
    // address-to-level rule. Tests on this memory keep their voices at or below address 120, which
    // leaves the next byte, needed for interpolation, inside the ramp too.
    std::vector<std::int8_t> ramp(128);
    std::iota(ramp.begin(), ramp.end(), 0);
    rig.fill(0, ramp);
}

std::vector<int> LeftChannel(const std::vector<StereoSample>& samples) {
    std::vector<int> left;
    for (const StereoSample& s : samples) left.push_back(s.left);
    return left;
}

TEST(CardVoice, FrequencyControlSetsTheStepPerTick) {
    // Step per tick = (FC >> 1) / 512 samples; bit 0 is unused.
    for (std::uint16_t frequency : {1024, 1025, 512, 3072, 1536, 103, 3, 0}) {
        SCOPED_TRACE(frequency);
        // A fresh rig for each frequency puts the machine back at time 0, which `firstSamples`
        // counts from.
        CardRig rig;
        FillWithAddresses(rig);
        // The end lies out of reach: the fastest row, 3072, moves 3 samples a tick and stands at 2
        // + 29 * 3 = 89 on the last tick checked, so no loop or stop disturbs the slope.
        rig.play({.current = 2, .loopStart = 0, .loopEnd = 120, .frequency = frequency});
        rig.run();
        const auto& samples = rig.firstSamples(30);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            // Interpolated between address and address + 1 the level is the position in 1/512 samples, halved.
            const std::int64_t position = 2 * 512 + static_cast<std::int64_t>(k) * (frequency >> 1);
            // The shift rounds down. Frequency 103 steps by 51, so tick 1 is at 1024 + 51 = 1075
            // and plays 537; frequency 3 steps by 1, so ticks 0 and 1 both play 512.
            EXPECT_EQ(samples[k].left, position >> 1) << "tick " << k;
            EXPECT_EQ(samples[k].right, 0);
        }
    }
}

TEST(CardVoice, LoopsForwardsBackwardsBidirectionalAndOnce) {
    constexpr std::uint8_t kLoop = 0x08, kBidirectional = 0x10, kBackward = 0x40;
    struct Row {
        const char* name;
        std::uint8_t mode;
        std::uint32_t current, start, end;
        std::uint16_t frequency;
        std::vector<int> addresses;  // what the voice plays, tick by tick; -1: silent
        bool stopsAt;                // the voice reads back stopped at `stopAddress`
        std::uint32_t stopAddress;
    };
    // Both loop ends are played. A one-way loop therefore wraps by end - start + 1, here 4: with
    // steps of 3, 2 goes to 5, then 8 - 4 = 4, then 7 - 4 = 3. A bidirectional loop reflects
    // instead and plays its end once, 4, 5, 4. The last row has its end below its start, a length
    // of zero, and must hold the start address.
    const Row rows[] = {
        {"forward loop", kLoop, 2, 2, 5, 1024, {2, 3, 4, 5, 2, 3, 4, 5, 2}, false, 0},
        {"forward loop carries the overshoot", kLoop, 2, 2, 5, 3072, {2, 5, 4, 3, 2, 5}, false, 0},
        {"backward loop", kLoop | kBackward, 5, 2, 5, 1024, {5, 4, 3, 2, 5, 4, 3, 2, 5}, false, 0},
        {"bidirectional", kLoop | kBidirectional, 2, 2, 5, 1024, {2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4}, false, 0},
        {"bidirectional from backwards",
         kLoop | kBidirectional | kBackward,
         4,
         2,
         5,
         1024,
         {4, 3, 2, 3, 4, 5, 4},
         false,
         0},
        {"bidirectional needs the loop bit", kBidirectional, 3, 2, 5, 1024, {3, 4, 5, -1, -1}, true, 5},
        {"once forwards", 0, 2, 2, 5, 1024, {2, 3, 4, 5, -1, -1, -1}, true, 5},
        {"once backwards", kBackward, 4, 2, 5, 1024, {4, 3, 2, -1, -1}, true, 2},
        {"empty loop returns to the start", kLoop, 7, 7, 6, 1024, {7, 7, 7, 7}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardRig rig;
        FillWithAddresses(rig);
        rig.play({.current = row.current,
                  .loopStart = row.start,
                  .loopEnd = row.end,
                  .frequency = row.frequency,
                  .mode = row.mode});
        rig.run();
        std::vector<int> expected;
        // Silence and address 0 would both give level 0, so the rows stay at address 2 and above
        // to keep the two apart.
        for (int address : row.addresses) expected.push_back(address < 0 ? 0 : address * 256);
        // This also moves the machine just past the last listed tick, so it has to come before the
        // register reads below, which show the voice after that tick.
        EXPECT_EQ(LeftChannel(rig.firstSamples(expected.size())), expected);
        // Only bit 0 is compared, since the same register also carries the mode bits.
        EXPECT_EQ((rig.read8(0x80) & 0x01) != 0, row.stopsAt);
        if (row.stopsAt) {
            EXPECT_EQ(rig.readPosition(), row.stopAddress);
        }
    }
}

// The positions are read from the level: with FillWithAddresses a position
// of p samples plays p * 256.
TEST(CardVoice, BidirectionalLoopTurnsAtItsEndsForFractionalSteps) {
    constexpr std::uint8_t kTurning = 0x08 | 0x10, kBackward = 0x40;
    struct Row {
        const char* name;
        std::uint8_t mode;
        double current;
        std::uint32_t start, end;
        std::uint16_t frequency;  // 256: a quarter sample a tick, 1536: one and a half
        std::vector<double> positions;
    };
    // A position past an end is mirrored about that end, with no extra sample as in a one-way
    // wrap. From 4.0 a step of 1.5 reaches 5.5, which becomes 5 - 0.5 = 4.5, now moving down. In
    // the last row 3.0 goes to 4.5, mirrors at 3 to 1.5, then at 2 to 2.5, and is moving up again.
    const Row rows[] = {
        {"quarter steps turn at the top", kTurning, 4.5, 2, 5, 256, {4.5, 4.75, 5.0, 4.75, 4.5, 4.25}},
        {"quarter steps turn at the bottom", kTurning | kBackward, 2.5, 2, 5, 256, {2.5, 2.25, 2.0, 2.25, 2.5, 2.75}},
        {"steps of 1.5 from below the top", kTurning, 2.5, 2, 5, 1536, {2.5, 4.0, 4.5, 3.0, 2.5, 4.0, 4.5}},
        {"steps of 1.5 from above the bottom", kTurning | kBackward, 4.5, 2, 5, 1536, {4.5, 3.0, 2.5, 4.0, 4.5, 3.0}},
        {"a step longer than the loop reflects twice", kTurning, 2.0, 2, 3, 1536, {2.0, 2.5, 3.0, 2.5, 2.0, 2.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardRig rig;
        FillWithAddresses(rig);
        // The address registers take whole samples and 512ths separately: 4.5 becomes address 4
        // and fraction 256. The positions are multiples of a quarter, so neither this conversion
        // nor the one to levels below rounds anything.
        const auto whole = static_cast<std::uint32_t>(row.current);
        rig.play({.current = whole,
                  .loopStart = row.start,
                  .loopEnd = row.end,
                  .frequency = row.frequency,
                  .mode = row.mode,
                  .currentFraction = static_cast<std::uint16_t>((row.current - whole) * 512)});
        rig.run();
        std::vector<int> expected;
        for (double position : row.positions) expected.push_back(static_cast<int>(position * 256));
        EXPECT_EQ(LeftChannel(rig.firstSamples(expected.size())), expected);
    }
}

TEST(CardVoice, InterpolatesLinearlyByTheFraction) {
    struct Row {
        std::int8_t here, next;
        std::uint16_t fraction;
        int level;
    };
    // A level is here * 256 + (next - here) * 256 * fraction / 512, rounded down. From -128 to 127
    // each fraction step is worth 127.5, so fraction 1 adds 127 and fraction 0x1FF adds 65152.
    const Row rows[] = {
        {0x10, 0x30, 0x100, 0x20 * 256},  // halfway
        {0x10, -0x10, 0x100, 0},
        {0x10, 0x30, 0x080, 0x18 * 256},  // a quarter
        {0x10, 0x30, 0x000, 0x10 * 256},
        {-128, 127, 0x001, -32768 + 127},  // the steepest slope shows every fraction bit
        {-128, 127, 0x1FF, -32768 + 65152},
    };
    for (const Row& row : rows) {
        CardRig rig;
        rig.fill(40, {row.here, row.next});
        // Frequency 0 pins the voice between the two bytes, so the third sample still shows the
        // fraction as written.
        rig.play({.current = 40, .loopStart = 0, .loopEnd = 100, .frequency = 0, .currentFraction = row.fraction});
        rig.run();
        EXPECT_EQ(rig.firstSamples(3).back().left, row.level) << row.fraction;
    }
}

// The level of a voice holding one constant sample, 0x40 at full scale being 16384.
StereoSample ConstantVoiceLevel(std::uint16_t volume, std::uint8_t pan, std::uint8_t mode = 0x08) {
    CardRig rig;
    // Two equal bytes, because the voice also reads the following address; interpolating between
    // them gives the same level at whatever fraction.
    rig.fill(10, {0x40, 0x40});
    rig.play(
        {.current = 10, .loopStart = 10, .loopEnd = 10, .frequency = 0, .mode = mode, .volume = volume, .pan = pan});
    rig.run();
    return rig.firstSamples(4).back();
}

TEST(CardVoice, VolumeIsLogarithmicWithSixDecibelsPerExponentStep) {
    struct Row {
        std::uint16_t volume;
        double gain;
    };
    // The top four bits are the exponent and the low eight the mantissa, giving (256 + mantissa) /
    // 511 * 2^(exponent - 15). So 0x8FF is 2^-7, or 1/128. At 0x000 the formula leaves about a
    // quarter of one level, which the tolerance accepts as zero.
    const Row rows[] = {
        {0xFFF, 1.0}, {0xEFF, 0.5}, {0xDFF, 0.25}, {0x8FF, 1.0 / 128}, {0xF00, 256.0 / 511}, {0x000, 0.0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(ConstantVoiceLevel(row.volume, 0).left, 16384 * row.gain, 1.0) << std::hex << row.volume;
    EXPECT_EQ(ConstantVoiceLevel(0xEFF, 0).left * 2, ConstantVoiceLevel(0xFFF, 0).left);  // exactly half
}

TEST(CardVoice, PanSplitsWithConstantPower) {
    for (std::uint8_t pan : {0, 7, 15}) {
        // The squares of both channels add up to 16384 squared. Pan 7 gives about 11965 left and
        // 11192 right, slightly left of centre, as sixteen positions have no exact middle.
        const StereoSample level = ConstantVoiceLevel(0xFFF, pan);
        EXPECT_NEAR(level.left, 16384 * std::sqrt((15.0 - pan) / 15.0), 1.0) << int(pan);
        EXPECT_NEAR(level.right, 16384 * std::sqrt(pan / 15.0), 1.0) << int(pan);
    }
}

TEST(CardVoice, SixteenBitSamplesAreLittleEndianPairsWithinTheBank) {
    CardRig rig;
    // Sample 0x40003 of bank 1 is the pair at byte 0x40006.
    rig.fill(0x40006, {0x34, 0x12, 0x78, 0x56});
    // Only the offset within the bank is doubled: 3 becomes 6, while bank 1 stays. Doubling the
    // whole address would give 0x80006, in bank 2.
    rig.play({.current = 0x40003, .loopStart = 0x40000, .loopEnd = 0x40010, .frequency = 1024, .mode = 0x04});
    rig.run();
    EXPECT_EQ(LeftChannel(rig.firstSamples(2)), (std::vector<int>{0x1234, 0x5678}));
}

TEST(CardVoice, TheSumSaturatesAtTheSixteenBitLimits) {
    CardRig rig;
    rig.fill(0, {127, 127, -128, -128});
    // With the 14 voices active at power-on, none of the negative voices, 16 to 31, would be mixed
    // and the right channel would stay at 0.
    rig.setVoices(32);
    for (std::uint8_t voice = 0; voice < 32; ++voice) {
        const bool positive = voice < 16;
        rig.play({.voice = voice,
                  .current = positive ? 0u : 2u,
                  .loopStart = 0,
                  .loopEnd = 100,
                  .frequency = 0,
                  .pan = static_cast<std::uint8_t>(positive ? 0 : 15)});
    }
    rig.run();
    // Sixteen voices of 32512 add up to 520192 on the left and sixteen of -32768 to -524288 on the
    // right, far beyond either limit. The moment of sample 2 is itself excluded, so the last
    // sample collected is sample 1.
    const StereoSample level = rig.outputUntil(SampleMoment(2, 32)).back();
    EXPECT_EQ(level.left, 32767);
    EXPECT_EQ(level.right, -32768);
}

TEST(CardVoice, OnlyTheActiveVoicesPlay) {
    CardRig rig;
    rig.fill(0, {0x40, 0x40});
    rig.play({.voice = 14, .current = 0, .loopStart = 0, .loopEnd = 100, .frequency = 0});
    rig.run();
    EXPECT_EQ(rig.firstSamples(2).back().left, 0);  // 14 active voices: voice 14 is the 15th
    // Voice 14 is not set up again: what was written while it was inactive is enough for it to be
    // heard once it counts as active.
    rig.setVoices(15);
    EXPECT_EQ(rig.outputUntil(machine::kMillisecond).back().left, 16384);
}

TEST(CardReset, ResetHoldsTheVoicesAndTheOutputBitGatesTheSound) {
    CardRig rig;
    FillWithAddresses(rig);
    const VoiceSetup voice{.current = 2, .loopStart = 0, .loopEnd = 120};
    rig.play(voice);  // the chip comes up held in reset
    EXPECT_EQ(rig.firstSamples(10).back().left, 0);
    EXPECT_EQ(rig.readPosition(), 2u);  // it did not move

    rig.run(false);  // running without its output: plays, but nothing is heard
    // Samples 0 to 9 passed in reset, so the voice has made ten ticks, samples 10 to 19, and moved
    // from 2 to 12.
    rig.afterSample(19);
    EXPECT_EQ(rig.readPosition(), 12u);
    // Asking for output up to the present moment collects what is due without moving the machine
    // on.
    EXPECT_EQ(rig.outputUntil(rig.machine().now()).back().left, 0);

    rig.run(true);
    rig.afterSample(21);
    EXPECT_EQ(rig.outputUntil(rig.machine().now()).back().left, 13 * 256);  // samples 20 and 21 play 12 and 13
}

TEST(CardReset, AResetStopsEveryVoiceAndRampAndKeepsTheMemory) {
    CardRig rig;
    rig.poke(0x1000, 0x42);
    // Voice count, register 0x41, voice and ramp are all given values that differ from those
    // expected after the reset; otherwise the checks would pass even if it did nothing.
    rig.setVoices(32);
    rig.write8(0x41, 0x21);
    rig.play({.voice = 31, .current = 0, .loopStart = 0, .loopEnd = 100, .mode = 0x08});
    rig.write8(0x0D, 0x00);
    rig.run();
    // At 32 voices a millisecond is about 20 ticks, so the voice has left address 0 and the
    // position read below can only be 0 because the reset put it there.
    rig.advanceTo(machine::kMillisecond);
    rig.write8(0x4C, 0);
    EXPECT_EQ(rig.read8(0x80), 0x03);
    EXPECT_EQ(rig.read8(0x8D), 0x03);
    EXPECT_EQ(rig.readPosition(), 0u);
    // The register holds the voice count less one in its low five bits; the mask drops the upper
    // bits.
    EXPECT_EQ(rig.read8(0x8E) & 0x1F, 13);  // back to 14 voices
    EXPECT_EQ(rig.machine().card()->mixingRateHz(), 44100.0);
    EXPECT_EQ(rig.read8(0x41), 0x00);
    EXPECT_EQ(rig.peek(0x1000), 0x42);
}

}  // namespace
}  // namespace card_test
