// The clock pacer every real-time host shares, on a fake clock that a wait
// moves on by the slice asked (at most a few milliseconds at a time), as a
// host's sleep or yield to its event loop would, and on a machine of nothing
// but its clock, whose frames show what the catch-ups scanned out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/common/ClockPacer.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"

namespace {

using machine::kMillisecond;
using machine::MachineTime;

constexpr MachineTime kLead = 50 * kMillisecond;
constexpr MachineTime kAfterWait = 25 * kMillisecond;
constexpr MachineTime kInterval = kMillisecond;
constexpr MachineTime kSlice = 4 * kMillisecond;

class FakeClock final : public host::HostClock {
public:
    host::HostClockNs reading() const override { return ns; }
    void wait(MachineTime atMost) override {
        waits.push_back(atMost);
        ns += static_cast<host::HostClockNs>(std::min(atMost, kSlice));
        if (waits.size() == interruptAfter) interrupt = true;
    }
    bool interrupted() const override { return interrupt; }

    host::HostClockNs ns = 1'000'000'000;
    std::vector<MachineTime> waits;
    std::size_t interruptAfter = 0;  // none
    bool interrupt = false;
};

class CountedFrames final : public machine::FrameSink {
public:
    void frameScannedOut(const machine::ScannedFrame&) override { ++count; }
    int count = 0;
};

struct Rig {
    FakeClock clock;
    host::ClockPacer pacer{clock, kLead, kAfterWait, kInterval};
    machine::RamDisk disk;
    CountedFrames frames;
    machine::Machine machine{machine::MachineConfig{}, disk, {.frames = &frames}};
    MachineTime shownAhead() const { return machine.now() - pacer.shownMoment(); }
};

TEST(ClockPacer, ActsOncePerIntervalCatchingTheMachinesFramesUp) {
    Rig rig;
    rig.pacer.attach(rig.machine, 0);
    rig.machine.advance(100 * kMillisecond);
    EXPECT_EQ(rig.frames.count, 0) << "the display scans out only when caught up";
    EXPECT_TRUE(rig.pacer.act(rig.machine.now()));
    EXPECT_GT(rig.frames.count, 0);
    EXPECT_FALSE(rig.pacer.act(rig.machine.now() + kInterval - 1));
    EXPECT_TRUE(rig.pacer.act(rig.machine.now() + kInterval));
    rig.pacer.actNextAt(std::nullopt);
    EXPECT_FALSE(rig.pacer.act(rig.machine.now() + 1000 * kMillisecond)) << "told never to act again";
}

// The machine goes on up to the lead ahead of the clock; beyond it, the
// clock is waited for in slices until only the smaller lead is left, or
// until an interruption, which ends the wait at its next slice.
TEST(ClockPacer, WaitsOnlyBeyondTheLeadInSlicesUntilTheSmallerLeadOrAnInterruption) {
    struct Case {
        const char* what;
        MachineTime ahead;
        std::size_t interruptAfter;
        MachineTime aheadAfter;  // of the clock, once the pacer returns
    };
    const Case cases[] = {
        {"within the lead", kLead, 0, kLead},
        {"beyond it", 80 * kMillisecond, 0, kAfterWait},
        {"interrupted", 80 * kMillisecond, 2, 80 * kMillisecond - 2 * kSlice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.clock.interruptAfter = c.interruptAfter;
        rig.pacer.attach(rig.machine, 0);
        rig.machine.advance(c.ahead);
        rig.pacer.keepUp(rig.machine.now());
        EXPECT_EQ(rig.shownAhead(), c.aheadAfter);
        // Each wait asks for what is left of it: the host cuts it into its own slices.
        for (std::size_t i = 0; i < rig.clock.waits.size(); ++i)
            EXPECT_EQ(rig.clock.waits[i], c.ahead - kAfterWait - i * kSlice);
    }
}

TEST(ClockPacer, PlaysOutUntilTheClockReachesTheEndAndStartsAgainWhereTold) {
    Rig rig;
    rig.pacer.attach(rig.machine, 0);
    rig.machine.advance(30 * kMillisecond);
    rig.pacer.playOut();
    EXPECT_GE(rig.pacer.shownMoment(), rig.machine.now());
    EXPECT_LT(rig.pacer.shownMoment(), rig.machine.now() + kSlice);
    // After a pause held at 10 ms: the clock goes on from there, with nothing to make up.
    rig.pacer.startAt(10 * kMillisecond);
    EXPECT_EQ(rig.pacer.shownMoment(), 10 * kMillisecond);
    rig.clock.ns += 5 * kMillisecond;
    EXPECT_EQ(rig.pacer.shownMoment(), 15 * kMillisecond);
}

}  // namespace
