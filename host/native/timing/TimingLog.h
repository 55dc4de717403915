#pragma once
// INTRO_TIMING in the environment asks the real-time run to say on standard
// error how it went: moments on the wall clock, to be compared with another
// process's clock, and counts of what the devices met.

namespace host {

bool TimingWanted();
// "plomf: WHAT at SECONDS", the wall clock (CLOCK_REALTIME) now, when timing is wanted.
void LogWallClockMoment(const char* what);
// The same for a moment another thread noted: nanoseconds of CLOCK_REALTIME.
void LogWallClockMoment(const char* what, long long realTimeNs);
// CLOCK_REALTIME now, in nanoseconds, for the above.
long long WallClockNs();

}  // namespace host
