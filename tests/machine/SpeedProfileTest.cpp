// The cost table and the machine's clock.
#include <gtest/gtest.h>

#include "machine/Clock.h"
#include "machine/SpeedProfile.h"

namespace machine_test {
namespace {

// Checks the speed profiles found by name and the clock that adds up machine time.
// FindSpeedProfile hands back a pointer, null for a name without a profile, so the host lookup is
// asserted before its costs are read. For "486" it must return the very object DefaultSpeedProfile
// refers to, since addresses are compared here.
TEST(SpeedProfile, TheDefaultIsThe486AndTheHostProfileCostsNothing) {
    EXPECT_EQ(machine::DefaultSpeedProfile().name, "486");
    EXPECT_EQ(machine::FindSpeedProfile("486"), &machine::DefaultSpeedProfile());
    ASSERT_NE(machine::FindSpeedProfile("286"), nullptr);
    EXPECT_EQ(machine::FindSpeedProfile("386"), nullptr);
    const machine::SpeedProfile* host = machine::FindSpeedProfile("host");
    ASSERT_NE(host, nullptr);
    for (machine::MachineTime cost :
         {host->portAccess, host->dosCall, host->dosByte, host->graphicsCall, host->lineStep, host->pixelWrite,
          host->videoFillByte, host->colourRegisterWrite, host->paletteEntryWrite, host->modeSet})
        EXPECT_EQ(cost, 0u);
}

// Strict comparisons: a cost that is equal in both profiles fails as well.
TEST(SpeedProfile, TheOlderMachineIsSlowerAtEveryDrawingStep) {
    const machine::SpeedProfile& fast = *machine::FindSpeedProfile("486");
    const machine::SpeedProfile& slow = *machine::FindSpeedProfile("286");
    EXPECT_LT(fast.graphicsCall, slow.graphicsCall);
    EXPECT_LT(fast.lineStep, slow.lineStep);
    EXPECT_LT(fast.pixelWrite, slow.pixelWrite);
    EXPECT_LT(fast.videoFillByte, slow.videoFillByte);
    EXPECT_LT(fast.colourRegisterWrite, slow.colourRegisterWrite);
    // Video memory on the ISA bus: a pixel write of a few tenths of a microsecond to a few microseconds.
    EXPECT_GE(fast.videoFillByte, 100u);
    EXPECT_LE(slow.pixelWrite, 5 * machine::kMicrosecond);
}

TEST(Clock, MovesForwardByWhatIsSpent) {
    machine::Clock clock;
    EXPECT_EQ(clock.now(), 0u);
    clock.advance(5 * machine::kMillisecond);
    clock.advance(machine::kNanosecond);
    // 5 ms is 5'000'000 units and the nanosecond adds 1, so the second advance must add to the
    // first and not replace it.
    EXPECT_EQ(clock.now(), 5'000'001u);
}

}  // namespace
}  // namespace machine_test
