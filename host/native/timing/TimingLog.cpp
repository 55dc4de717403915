#include "host/native/timing/TimingLog.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace host {

bool TimingWanted() { return std::getenv("INTRO_TIMING") != nullptr; }

long long WallClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void LogWallClockMoment(const char* what) { LogWallClockMoment(what, WallClockNs()); }

void LogWallClockMoment(const char* what, long long realTimeNs) {
    if (!TimingWanted()) return;
    std::fprintf(stderr, "plomf: %s at %lld.%09lld\n", what, realTimeNs / 1'000'000'000, realTimeNs % 1'000'000'000);
}

}  // namespace host
