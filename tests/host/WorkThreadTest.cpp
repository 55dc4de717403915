// The state file's work thread: the pieces of work done in order, each
// once, on a thread of its own, with no more of them waiting than asked and
// all done once finish returns; what a piece throws comes out of the next
// queue or finish, and the pieces after it are not done.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/native/recording/WorkThread.h"

namespace {

TEST(WorkThread, DoesThePiecesInOrderOnItsOwnThreadWithAFewWaitingAtMost) {
    constexpr std::size_t kDepth = 3;
    std::vector<std::uint64_t> done;
    std::atomic<std::uint64_t> queued = 0;
    std::thread::id worker;
    std::uint64_t mostWaiting = 0;
    host::WorkThread thread("test-work", kDepth, true, [&](std::uint64_t number) {
        worker = std::this_thread::get_id();
        mostWaiting = std::max(mostWaiting, queued - number);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        done.push_back(number);
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(thread.next(), static_cast<std::uint64_t>(i));
        ++queued;
        thread.queue();
    }
    thread.finish();
    ASSERT_EQ(done.size(), 20u);
    for (std::uint64_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_LE(mostWaiting, kDepth) << "the piece in progress and those queued behind it";
}

// On its own thread or where it is queued.
TEST(WorkThread, WhatAPieceThrowsComesOutOnceAndThePiecesAfterItAreNotDone) {
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "own thread" : "where queued");
        std::vector<std::uint64_t> done;
        host::WorkThread thread("test-work", 2, ownThread, [&](std::uint64_t number) {
            if (number == 1) throw std::runtime_error("no room");
            done.push_back(number);
        });
        thread.queue();
        // Piece 1's failure comes out of whichever call finds it first.
        EXPECT_THROW(
            {
                thread.queue();
                thread.queue();
                thread.finish();
            },
            std::runtime_error);
        thread.queue();
        thread.finish();
        EXPECT_EQ(done, std::vector<std::uint64_t>{0});
    }
}

}  // namespace
