// With no card found (GusBase 0) the driver leaves base + offset alone: ports
// 0x006 and 0x102 to 0x107 belong to other hardware of the PC.
#include <gtest/gtest.h>

#include "DriverOnBus.h"
#include "gus/Gus.h"

namespace gus_test {
namespace {

TEST(NoCard, EveryOperationLeavesTheCardPortsAloneAndReadsGiveAllOnes) {
    DriverOnBus bus(std::nullopt);
    bus.card.registerReads = {{0x80, 0}, {0x8A, 0}};
    gus::GusPoke(1, 2);
    EXPECT_EQ(gus::GusPeek(1), 0xFF);
    gus::GusPokeWord(1, 2);
    EXPECT_EQ(gus::GusPeekWord(1), 0xFFFF);
    EXPECT_EQ(gus::GusMemorySize(), 256);
    gus::GusSetPan(0, 0);
    gus::GusSetVolume(0, 0xEFF);
    gus::GusSetFrequency(0, 8200);
    gus::GusSetVoiceMode(0, 8);
    gus::GusSetVoiceAddresses(0, 1, 1, 100);
    gus::GusStartVoice(0);
    gus::GusStopVoice(1);
    EXPECT_EQ(gus::GusVoicePosition(0), 0xFFFFFu);
    gus::GusSetRampRate(0, 1, 1);
    gus::GusSetRampRange(0, 1, 2);
    gus::GusSetRampMode(0, 0);
    gus::GusStartRamp(0);
    gus::GusStopRamp(0);
    EXPECT_TRUE(bus.newAccesses().empty());

    // The reset still takes its settle delays, on the fixed delay port only,
    // and still records its voice count.
    gus::GusReset(32);
    EXPECT_EQ(bus.newAccesses(), Sequence({Delay(), Delay(), Delay(), Delay()}));
    EXPECT_EQ(gus::FreqDivisor, 18);
}

}  // namespace
}  // namespace gus_test
