#pragma once
// What held a thread of this process up, watched from another thread while
// it happens: how long it ran, how long it was ready but waited for a core
// (the scheduler), how long it slept and where (the system call and the
// kernel function it waited in: a lock, a file write held back by the disk,
// a page read in), from what Linux keeps of each thread in /proc. The sound
// device's thread watches the machine's thread this way while the ring runs
// dry. Nothing here allocates, so it may run on a thread that must not.

#include <array>
#include <cstdint>
#include <string>

namespace host {

// One sleeping place: the system call and the kernel function.
struct SleepPlace {
    long systemCall = -1;               // -1: none (running, or not known)
    std::array<char, 40> kernelWait{};  // empty: not known
    bool operator==(const SleepPlace&) const = default;
};

// What the watched thread did over the span watched.
struct HeldUp {
    std::int64_t spanNs = 0;
    std::int64_t ranNs = 0;         // on a core
    std::int64_t waitedNs = 0;      // ready, waiting for a core
    std::uint64_t majorFaults = 0;  // pages read in from disk
    SleepPlace mostlyIn;            // where it was seen asleep most often
    int mostlyInLooks = 0;          // of
    int looks = 0;
    // e.g. "ran 2.0 ms, waited 1.1 ms for a core, slept 3158.0 ms (write, in
    // balance_dirty_pages: 310 of 316 looks), 0 pages read in"
    std::string describe() const;
};

class ThreadWitness {
public:
    // The thread to watch, by its id (gettid); 0 watches nothing.
    void watch(int threadId) { thread_ = threadId; }
    int watched() const { return thread_; }

    // Starts a span; each look() meanwhile notes where the thread is.
    void begin();
    void look();
    HeldUp end();

private:
    struct Times {
        std::int64_t ranNs = 0;
        std::int64_t waitedNs = 0;
        std::uint64_t majorFaults = 0;
    };
    Times times() const;

    int thread_ = 0;
    std::int64_t beganNs_ = 0;
    Times atBegin_;
    static constexpr std::size_t kPlaces = 4;
    std::array<SleepPlace, kPlaces> places_{};
    std::array<int, kPlaces> placeLooks_{};
    int looks_ = 0;
};

}  // namespace host
