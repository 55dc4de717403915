#pragma once
// How long the host kept this thread, and another process (the X server the
// window presents to), waiting for a CPU since the measure began: the
// scheduler's run-queue time from /proc. A busy host delays a real-time run
// by that much whatever the run does, so a test of how closely the run kept
// to the wall clock allows for it; on an idle host it stays near zero. Where
// /proc does not tell, it reads zero and allows nothing.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace window_test {

class RunQueueDelay {
public:
    explicit RunQueueDelay(std::optional<pid_t> other = std::nullopt) : other_(other), start_(total()) {}

    // Milliseconds spent runnable but not running since construction.
    double ms() const { return total() - start_; }

private:
    // A schedstat file's second field: nanoseconds spent waiting on a run queue.
    static double waitedMs(const std::filesystem::path& schedstat) {
        std::ifstream file(schedstat);
        double running = 0, waiting = 0;
        file >> running >> waiting;
        return file ? waiting / 1e6 : 0;
    }

    double total() const {
        double sum = waitedMs("/proc/thread-self/schedstat");
        if (!other_) return sum;
        std::error_code error;
        // Its threads, any of which may end meanwhile.
        std::filesystem::directory_iterator task("/proc/" + std::to_string(*other_) + "/task", error);
        for (; !error && task != std::filesystem::directory_iterator(); task.increment(error))
            sum += waitedMs(task->path() / "schedstat");
        return sum;
    }

    std::optional<pid_t> other_;
    double start_;
};

}  // namespace window_test
