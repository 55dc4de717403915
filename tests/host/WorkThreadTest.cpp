// The state file's work thread: each piece of work runs once for each start,
// on a thread of its own, done when wait returns; what it throws comes out
// of wait, and the thread goes on working after it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "host/native/recording/WorkThread.h"

namespace {

TEST(WorkThread, DoesEachStartsWorkOnItsOwnThreadAndPassesOnWhatItThrows) {
    std::vector<int> done;
    std::thread::id worker;
    bool fail = false;
    host::WorkThread thread("test-work", [&] {
        worker = std::this_thread::get_id();
        if (fail) throw std::runtime_error("no room");
        done.push_back(static_cast<int>(done.size()));
    });
    for (int i = 0; i < 3; ++i) {
        thread.wait();
        thread.start();
    }
    thread.wait();
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(worker, std::this_thread::get_id());

    fail = true;
    thread.start();
    EXPECT_THROW(thread.wait(), std::runtime_error);
    thread.wait();  // thrown once
    fail = false;
    thread.start();
    thread.wait();
    EXPECT_EQ(done.size(), 4u);
}

}  // namespace
