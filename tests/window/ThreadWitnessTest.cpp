#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/native/sound/ThreadWitness.h"

namespace {

using namespace std::chrono_literals;

// Watches a thread doing `work` for 300 ms, looking every 10 ms as the sound
// device's thread does.
// `stop` is set once the watching is over; `release` then lets it end.
template <typename Work, typename Release>
host::HeldUp Watch(Work work, Release release) {
    std::atomic<int> id{0};
    std::atomic<bool> stop{false};
    std::thread watched([&] {
        id = gettid();
        work(stop);
    });
    while (id == 0) std::this_thread::sleep_for(1ms);
    host::ThreadWitness witness;
    witness.watch(id);
    witness.begin();
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(10ms);
        witness.look();
    }
    const host::HeldUp held = witness.end();
    stop = true;
    release();
    watched.join();
    return held;
}

double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// A thread held in a system call is seen asleep there, most of the span.
TEST(ThreadWitness, AThreadBlockedInAReadIsSeenAsleepInIt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const host::HeldUp held = Watch(
        [&](std::atomic<bool>&) {
            char byte;
            (void)!read(fds[0], &byte, 1);  // until the pipe's writing end closes
        },
        [&] { close(fds[1]); });
    close(fds[0]);
    const std::string said = held.describe();
    EXPECT_GE(Ms(held.spanNs), 290) << said;
    EXPECT_LT(Ms(held.ranNs + held.waitedNs), Ms(held.spanNs) / 2) << said;
    EXPECT_NE(said.find("(read"), std::string::npos) << said;
    EXPECT_GE(held.mostlyInLooks, 25) << said;
    EXPECT_EQ(held.looks, 30);
}

// A thread that computes is seen running (or waiting for a core on a busy machine), never asleep.
TEST(ThreadWitness, AThreadThatComputesIsSeenOnACore) {
    const host::HeldUp held = Watch(
        [](std::atomic<bool>& stop) {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        },
        [] {});
    const std::string said = held.describe();
    EXPECT_GT(Ms(held.ranNs + held.waitedNs), Ms(held.spanNs) * 0.8) << said;
    EXPECT_EQ(held.mostlyInLooks, 0) << said;
    EXPECT_EQ(said.find('('), std::string::npos) << said;
}

// Nothing watched, nothing read: the span alone.
TEST(ThreadWitness, WatchingNoThreadGivesTheSpanAlone) {
    host::ThreadWitness witness;
    witness.begin();
    witness.look();
    const host::HeldUp held = witness.end();
    EXPECT_EQ(held.ranNs, 0);
    EXPECT_EQ(held.looks, 0);
    EXPECT_GE(held.spanNs, 0);
}

}  // namespace
