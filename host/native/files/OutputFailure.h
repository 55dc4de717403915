#pragma once
// The first failed write to any output: reported once on standard error, and
// the run is stopped at the program's next step (as by Ctrl-C), so the other
// outputs are finished and left valid. Main then exits with kExitOutputFailed.
// Safe to call from the encoder threads.

#include <atomic>
#include <filesystem>
#include <mutex>

namespace host {

class OutputFailure {
public:
    // Records that writing `file` failed with `error` (an errno value).
    void report(const std::filesystem::path& file, int error);
    bool happened() const { return happened_.load(); }

private:
    std::mutex mutex_;
    std::atomic<bool> happened_{false};
};

}  // namespace host
