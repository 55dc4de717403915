// The real-time clock's place within a tick of the PC's timer.
#include <gtest/gtest.h>

#include "machine/TimeOfDay.h"

namespace machine_test {
namespace {

using machine::TimeOfDay;

// Expected values from exact arithmetic on the whole product: the time since
// midnight in nanoseconds times 1193182, modulo 65536 seconds, over 1193182.
TEST(TimeOfDay, TimeSinceTheLastTimerTickIsExactAllDayLong) {
    const struct {
        TimeOfDay time;
        machine::MachineTime expected;
    } cases[] = {
        {{0, 0, 0, 0}, 0},
        {{0, 0, 0, 5}, 50'000'000},
        {{0, 0, 3, 60}, 29'848'924},
        {{6, 30, 0, 1}, 31'495'463},
        {{12, 0, 0, 0}, 18'558'778},
        {{13, 37, 42, 17}, 493'587},
        {{23, 59, 59, 99}, 27'117'556},  // nanoseconds times 1193182 need 67 bits here
    };
    for (const auto& c : cases)
        EXPECT_EQ(machine::TimeSinceTimerTick(c.time), c.expected)
            << int{c.time.hour} << ":" << int{c.time.minute} << ":" << int{c.time.second} << "."
            << int{c.time.hundredths};
}

TEST(TimeOfDay, TheTimeSinceATickIsShorterThanATick) {
    for (std::uint64_t hundredths = 0; hundredths < 24ull * 60 * 60 * 100; hundredths += 9973) {
        const TimeOfDay time = machine::TimeOfDayAfter({}, hundredths * 10 * machine::kMillisecond);
        EXPECT_LT(machine::TimeSinceTimerTick(time), machine::kTimerTick) << hundredths;
    }
}

}  // namespace
}  // namespace machine_test
