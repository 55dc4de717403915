#pragma once
// The keyboard's break keys as the program's runtime sees them. The host sets
// them from signal handlers or window keys, so they are lock-free atomics.

#include <atomic>

namespace platform {

class BreakState {
public:
    // Ctrl-C: the runtime ends the program at its next step, exit code 255.
    void pressCtrlC() { ctrlC_.store(true, std::memory_order_relaxed); }
    // Ctrl-Break: only recorded; the end of the program becomes "^C" and 255.
    void pressCtrlBreak() { ctrlBreak_.store(true, std::memory_order_relaxed); }

    bool ctrlCPressed() const { return ctrlC_.load(std::memory_order_relaxed); }
    bool ctrlBreakPressed() const { return ctrlBreak_.load(std::memory_order_relaxed); }
    void clear() {
        ctrlC_.store(false, std::memory_order_relaxed);
        ctrlBreak_.store(false, std::memory_order_relaxed);
    }

private:
    static_assert(std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> ctrlC_{false};
    std::atomic<bool> ctrlBreak_{false};
};

// The break state of the one keyboard.
BreakState& Keyboard();

}  // namespace platform
