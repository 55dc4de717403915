#include <gtest/gtest.h>

#include "host/common/Pace.h"

namespace {

using host::HostClockNs;
using host::Pace;
using machine::kMillisecond;
using machine::MachineTime;

constexpr MachineTime kLead = 50 * kMillisecond;
constexpr MachineTime kAfterWait = 25 * kMillisecond;
// Machine time 10 s stands at the clock's reading 1000 s.
constexpr MachineTime kOrigin = 10'000 * kMillisecond;
constexpr HostClockNs kClockOrigin = 1'000'000'000'000;

HostClockNs ClockAfter(MachineTime elapsed) { return kClockOrigin + static_cast<HostClockNs>(elapsed); }

TEST(Pace, TheClockStandsForMachineTimeFromItsOriginAndNeverBeforeIt) {
    Pace pace(kLead, kAfterWait);
    pace.startAt(kOrigin, kClockOrigin);
    EXPECT_EQ(pace.machineTimeAt(ClockAfter(123 * kMillisecond)), kOrigin + 123 * kMillisecond);
    // A clock read just before the origin (a reading taken earlier) does not go back.
    EXPECT_EQ(pace.machineTimeAt(kClockOrigin - 5), kOrigin);
}

TEST(Pace, TheMachineWaitsOnlyBeyondTheLeadAndThenUntilTheSmallerLeadIsLeft) {
    struct Case {
        MachineTime clockElapsed;
        MachineTime machineAhead;  // of the clock
        bool waits;
    };
    for (const Case& c : {Case{0, 0, false}, Case{0, kLead, false}, Case{0, kLead + 1, true},
                          Case{300 * kMillisecond, 200 * kMillisecond, true}}) {
        SCOPED_TRACE(testing::Message() << c.clockElapsed << " " << c.machineAhead);
        Pace pace(kLead, kAfterWait);
        pace.startAt(kOrigin, kClockOrigin);
        const MachineTime now = kOrigin + c.clockElapsed + c.machineAhead;
        const auto until = pace.waitFor(now, ClockAfter(c.clockElapsed));
        ASSERT_EQ(until.has_value(), c.waits);
        if (c.waits) {
            EXPECT_EQ(*until, now - kAfterWait);
        }
    }
}

TEST(Pace, AClockTooFarAheadStartsAgainFromTheMachineInsteadOfRacing) {
    Pace pace(kLead, kAfterWait);
    pace.startAt(kOrigin, kClockOrigin);
    // Behind by exactly the longest lag: the machine catches up.
    EXPECT_FALSE(pace.waitFor(kOrigin, ClockAfter(Pace::kLongestLag)));
    EXPECT_EQ(pace.machineTimeAt(ClockAfter(Pace::kLongestLag)), kOrigin + Pace::kLongestLag);
    // Behind by more: the clock's present becomes machine time kOrigin.
    const HostClockNs stalled = ClockAfter(Pace::kLongestLag + 1);
    EXPECT_FALSE(pace.waitFor(kOrigin, stalled));
    EXPECT_EQ(pace.machineTimeAt(stalled), kOrigin);
    EXPECT_EQ(pace.machineTimeAt(stalled + 7), kOrigin + 7);
}

}  // namespace
