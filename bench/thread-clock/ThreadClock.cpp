// Preloaded by bench/state-file into the program it times: as the program
// exits, the CPU time of the thread that ends it (the run's own, returning
// from main, the writer's thread joined by then) is appended to the file
// INTRO_THREAD_CLOCK names, in milliseconds, one line a run.
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[gnu::destructor]] void TellThreadClock() {
    const char* path = std::getenv("INTRO_THREAD_CLOCK");
    if (!path) return;
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) != 0) return;
    if (std::FILE* out = std::fopen(path, "a")) {
        std::fprintf(out, "%.3f\n", static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
        std::fclose(out);
    }
}

}  // namespace
