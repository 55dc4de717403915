#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "PacedMachine.h"
#include "RunQueueDelay.h"
#include "Sanitized.h"
#include "VirtualDisplayTest.h"
#include "host/native/pacing/RealTimePacer.h"

namespace {

using machine::kMillisecond;
using namespace std::chrono_literals;

constexpr double kLeadMs = static_cast<double>(host::RealTimePacer::kRealTimeLead) / kMillisecond;

// Under the address sanitizer the pacer spends about 11% of a core on the
// machine's steps and the presents (3% otherwise), and a present can hold the
// machine up by a few milliseconds more. A loaded host adds a millisecond or
// two of wake-up delay to any sleep, and beyond that whatever time it keeps
// the process, or the X server its presents wait for, off every CPU.
constexpr double kMostCpuShare = window_test::kSanitized ? 0.30 : 0.10;
constexpr double kMostLagMs = window_test::kSanitized ? 20 : 8;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using RealTimePacerTest = window_test::VirtualDisplayTest;

// A caption's hold: nothing changes for 300 ms, frames repeat, the sound
// device runs; the process must sleep through it while machine time keeps
// in step with the wall clock, and the picture of the hold is on the window.
TEST_F(RealTimePacerTest, SleepsThroughAHoldInStepWithTheWallClock) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string whyNot;
    const std::unique_ptr<host::Window> window = host::Window::Open(whyNot);
    ASSERT_NE(window, nullptr) << whyNot;
    const std::unique_ptr<host::AudioDevice> audio = host::AudioDevice::Open(whyNot);
    ASSERT_NE(audio, nullptr) << whyNot;
    const window_test::RunQueueDelay hostDelay(serverPid());
    window_test::PacedMachine paced(window.get(), audio.get());
    machine::VgaDisplay& display = paced.machine().display();
    display.setGraphicsMode(0);
    display.fillSpan(0, 100, 200, 439, 15);  // one white line across the middle

    paced.run(50 * kMillisecond);  // the lead builds up, the first frames are shown
    const double delayBeforeHold = hostDelay.ms();
    // The least lead, and the least with the host's delay until then added
    // (read only where it matters: each reading costs a few system calls).
    double leastAhead = 1e9, leastAheadOfTheHost = 1e9, mostAhead = -1e9;
    const double cpuBefore = ProcessCpuSeconds();
    const double wall = WallSecondsOf([&] {
        paced.run(300 * kMillisecond, [&] {
            const double ahead = paced.aheadMs();
            leastAhead = std::min(leastAhead, ahead);
            leastAheadOfTheHost =
                std::min(leastAheadOfTheHost, ahead < kLeadMs - kMostLagMs ? ahead + hostDelay.ms() : ahead);
            mostAhead = std::max(mostAhead, ahead);
        });
    });
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    RecordProperty("cpu_percent", std::to_string(100 * cpu / wall));
    RecordProperty("ahead_ms", std::to_string(leastAhead) + " to " + std::to_string(mostAhead));
    RecordProperty("host_delay_ms", std::to_string(hostDelay.ms()));

    EXPECT_LT(cpu / wall, kMostCpuShare) << cpu * 1000 << " ms of CPU in " << wall * 1000 << " ms";
    // A lag at the start of the hold is made up during it, so the hold may take that much less.
    EXPECT_GT(wall, (300 - kMostLagMs - 5 - delayBeforeHold) / 1000)
        << "the host delayed the run by " << delayBeforeHold << " ms before the hold";
    EXPECT_GT(leastAheadOfTheHost, kLeadMs - kMostLagMs)
        << "machine time fell behind the wall clock: at least " << leastAhead
        << " ms ahead, the host delaying the run by " << hostDelay.ms() << " ms in all";
    EXPECT_LT(mostAhead, kLeadMs + 3) << "machine time ran ahead of the wall clock";

    const host::WindowCapture shown = window->capture();
    EXPECT_EQ(shown.pixels[200 * shown.width + 400], 0xFFFFFFu) << "the line is not on the window";
    EXPECT_EQ(shown.pixels[202 * shown.width + 400], 0u);
}

// After a short stall the machine races to catch up; after a long one it
// carries on from the present rather than racing through the time lost.
TEST(RealTimePacer, CatchesUpAfterAShortStallAndStartsAfreshAfterALongOne) {
    struct Case {
        std::chrono::milliseconds stall;
        double leastWallSecondsFor100Ms, mostWallSecondsFor100Ms;
    };
    const double afresh = (100 - kLeadMs) / 1000;  // from the wall clock, the lead built up again
    const Case cases[] = {
        {150ms, 0.0, 0.020},                      // 150 ms behind: the next 100 ms run flat out
        {400ms, afresh - 0.005, afresh + 0.010},  // beyond the longest lag: in real time at once
    };
    for (const Case& c : cases) {
        window_test::PacedMachine paced(nullptr, nullptr);
        paced.run(50 * kMillisecond);
        std::this_thread::sleep_for(c.stall);
        const window_test::RunQueueDelay hostDelay;
        const double wall = WallSecondsOf([&] { paced.run(100 * kMillisecond); });
        // A busy host can only make the run take longer, by the time it kept it off every CPU.
        const double delayed = hostDelay.ms() / 1000;
        EXPECT_GE(wall, c.leastWallSecondsFor100Ms) << c.stall.count() << " ms stall";
        EXPECT_LE(wall - delayed, c.mostWallSecondsFor100Ms)
            << c.stall.count() << " ms stall, the host delaying the run by " << delayed * 1000 << " ms";
    }
}

}  // namespace
