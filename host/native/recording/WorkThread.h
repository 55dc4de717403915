#pragma once
// One piece of work at a time done on a thread of its own, while the
// thread that starts it goes on: the run hands the state file's frames over
// a batch at a time, and the thread formats, compresses and writes them out.
// Without a thread to be had, the work is done where it is started.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace host {

class WorkThread {
public:
    // `name` (up to 15 bytes) names the thread for top and the debugger.
    WorkThread(const char* name, std::function<void()> work);
    // Waits for the work in progress.
    ~WorkThread();
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // Returns once the work started last is done; throws what it threw.
    void wait();
    // Starts the work once more; the one before must have been waited for.
    void start();

private:
    void workUntilStopped();

    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool working_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;  // what the work threw, until waited for
    std::thread thread_;          // last: started once the rest is made
};

}  // namespace host
