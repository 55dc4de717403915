#pragma once
// Numbered pieces of work done in order on a thread of their own, while the
// thread that queues them goes on: the run hands the state file's lines
// over a block at a time, and the thread compresses and writes them out. A
// few may wait, so a slow write to the disk holds the run up only once they
// are all queued. On a single core, or without a thread to
// be had, the work is done where it is queued.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class WorkThread {
public:
    // `name` (up to 15 bytes) names the thread for top and the debugger;
    // `work` is given each piece's number, 0 first. A caller with `depth`
    // places for the pieces' data, one of them being filled, finds the next
    // free once queue() returns.
    // Without `ownThread` the work is done where it is queued.
    WorkThread(const char* name, std::size_t depth, bool ownThread, std::function<void(std::uint64_t)> work);
    // Waits for the work queued.
    ~WorkThread();
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // The number the next piece queued gets.
    std::uint64_t next() const { return queued_; }
    // Queues the next piece, then waits until fewer than `depth` are queued
    // and not done; throws what a piece of work threw (the pieces after it
    // are not done).
    void queue();
    // Returns once every piece queued is done; throws as queue does.
    void finish();

private:
    void workUntilStopped();
    void waitUntilDone(std::unique_lock<std::mutex>& lock, std::uint64_t done);
    std::exception_ptr doPiece(std::uint64_t number) noexcept;

    const std::size_t depth_;
    std::function<void(std::uint64_t)> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t queued_ = 0;  // the run's: pieces queued
    std::uint64_t wanted_ = 0;  // pieces the thread is to do, under the mutex
    std::uint64_t done_ = 0;    // pieces done, under the mutex
    bool stopping_ = false;
    std::exception_ptr failure_;  // what a piece threw, until told, under the mutex
    bool failed_ = false;         // without a thread: a piece threw
    std::thread thread_;          // last: started once the rest is made
};

}  // namespace host
