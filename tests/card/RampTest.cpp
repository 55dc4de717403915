// Volume ramps: their rate and step, and what they do at their end.

#include <gtest/gtest.h>

#include "CardRig.h"

namespace card_test {
namespace {

constexpr std::uint8_t kStopped = 0x01, kLoop = 0x08, kBidirectional = 0x10, kDown = 0x40;

struct Check {
    std::uint64_t ticks;   // after this many ticks of the ramp
    std::uint16_t volume;  // 12-bit volume read back
    std::uint8_t control;  // ramp control read back
};

struct Row {
    const char* name;
    std::uint8_t rate;  // bits 7-6 every 1/8/64/512 ticks, bits 5-0 step
    std::uint8_t start, end;
    std::uint8_t mode;
    std::uint16_t volume;  // where it begins
    std::vector<Check> checks;
};

// Sets the selected voice's volume and ramp and lets the card run.
void StartRamp(CardRig& rig, std::uint16_t volume, std::uint8_t rate, std::uint8_t start, std::uint8_t end,
               std::uint8_t mode) {
    rig.write16(0x09, static_cast<std::uint16_t>(volume << 4));
    rig.write8(0x06, rate);
    rig.write8(0x07, start);
    rig.write8(0x08, end);
    rig.write8(0x0D, mode);
    rig.run();
}

TEST(CardRamp, MovesByItsStepAtItsRateAndActsAtItsEnd) {
    const Row rows[] = {
        {"up every 8 ticks by 4, then stop",
         0x44,
         0x10,
         0x20,
         0,
         0x100,
         {{0, 0x100, 0},
          {7, 0x100, 0},
          {8, 0x104, 0},
          {100, 0x130, 0},
          {511, 0x1FC, 0},
          {512, 0x200, kStopped},
          {700, 0x200, kStopped}}},
        {"every tick by 63, clamped at the end",
         0x3F,
         0x00,
         0xFF,
         0,
         0x000,
         {{1, 63, 0}, {64, 0xFC0, 0}, {65, 0xFF0, kStopped}}},
        {"every 64 ticks by 1", 0x81, 0x10, 0x20, 0, 0x100, {{63, 0x100, 0}, {64, 0x101, 0}, {640, 0x10A, 0}}},
        {"every 512 ticks by 2", 0xC2, 0x10, 0x20, 0, 0x100, {{511, 0x100, 0}, {512, 0x102, 0}, {1024, 0x104, 0}}},
        {"down", 0x44, 0x10, 0x20, kDown, 0x200, {{8, 0x1FC, kDown}, {512, 0x100, kDown | kStopped}}},
        {"loop jumps back to the start",
         0x44,
         0x10,
         0x20,
         kLoop,
         0x100,
         {{511, 0x1FC, kLoop}, {512, 0x100, kLoop}, {520, 0x104, kLoop}}},
        {"loop down jumps back to the end",
         0x44,
         0x10,
         0x20,
         kLoop | kDown,
         0x200,
         {{512, 0x200, kLoop | kDown}, {520, 0x1FC, kLoop | kDown}}},
        {"bidirectional turns at each end",
         0x44,
         0x10,
         0x20,
         kLoop | kBidirectional,
         0x100,
         {{512, 0x200, kLoop | kBidirectional | kDown},
          {520, 0x1FC, kLoop | kBidirectional | kDown},
          {1024, 0x100, kLoop | kBidirectional},
          {1032, 0x104, kLoop | kBidirectional}}},
        {"a stopped ramp does not move", 0x44, 0x10, 0x20, kStopped, 0x100, {{100, 0x100, kStopped}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CardRig rig;
        rig.select(5);
        // The ramp runs from the first tick; its voice stays stopped.
        StartRamp(rig, row.volume, row.rate, row.start, row.end, row.mode);
        for (const Check& check : row.checks) {
            if (check.ticks > 0) rig.afterSample(check.ticks - 1);
            EXPECT_EQ(rig.read16(0x89), check.volume << 4) << "after " << check.ticks << " ticks";
            EXPECT_EQ(rig.read8(0x8D), check.control) << "after " << check.ticks << " ticks";
        }
    }
}

TEST(CardRamp, WritingTheRampControlRestartsTheCountToTheNextStep) {
    CardRig rig;
    StartRamp(rig, 0x100, 0x44, 0x10, 0x20, 0x00);  // every 8 ticks by 4
    rig.afterSample(11);                            // 12 ticks: one step, 4 ticks into the next
    rig.write8(0x0D, 0x00);
    rig.afterSample(18);  // 7 more ticks
    EXPECT_EQ(rig.read16(0x89), 0x104 << 4);
    rig.afterSample(19);  // 8 ticks since the write
    EXPECT_EQ(rig.read16(0x89), 0x108 << 4);
}

// A rate rewritten to a shorter period than the ticks already counted must
// not stall the ramp: it steps at the next tick and then at the new rate.
TEST(CardRamp, ARateShortenedMidCountStepsAtTheNextTick) {
    CardRig rig;
    StartRamp(rig, 0x100, 0xC1, 0x10, 0xF0, 0x00);  // every 512 ticks by 1
    rig.afterSample(299);                           // 300 ticks counted towards the 512
    rig.write8(0x06, 0x01);                         // every tick by 1
    rig.afterSample(300);
    EXPECT_EQ(rig.read16(0x89), 0x101 << 4);
    rig.afterSample(300 + 0xEFF);
    EXPECT_EQ(rig.read16(0x89), 0xF00 << 4);
    EXPECT_EQ(rig.read8(0x8D), kStopped);
}

TEST(CardRamp, ARampFadesAPlayingVoice) {
    CardRig rig;
    rig.fill(0, {0x40, 0x40});
    rig.play({.current = 0, .loopStart = 0, .loopEnd = 100, .frequency = 0, .volume = 0xEFF});
    rig.write8(0x06, 0x3F);
    rig.write8(0x07, 0x00);
    rig.write8(0x08, 0xFF);
    rig.write8(0x0D, 0x00);  // up to 0xFF0 by 63 a tick: 0xEFF, 0xF3E, 0xF7D, ...
    rig.run();
    const auto& samples = rig.firstSamples(4);
    EXPECT_EQ(samples[0].left, 8192);  // the first tick plays the volume as written
    EXPECT_GT(samples[1].left, samples[0].left);
    EXPECT_GT(samples[3].left, samples[2].left);
}

}  // namespace
}  // namespace card_test
