#include "host/native/recording/WorkThread.h"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace host {

WorkThread::WorkThread(const char* name, std::function<void()> work) : work_(std::move(work)) {
    try {
        thread_ = std::thread([this] { workUntilStopped(); });
        ::pthread_setname_np(thread_.native_handle(), name);
    } catch (const std::system_error&) {
        // No thread: start() does the work itself.
    }
}

WorkThread::~WorkThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WorkThread::workUntilStopped() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return working_ || stopping_; });
        if (!working_) return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            work_();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        working_ = false;
        changed_.notify_all();
    }
}

void WorkThread::wait() {
    if (thread_.joinable()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !working_; });
    }
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkThread::start() {
    if (!thread_.joinable()) {
        try {
            work_();
        } catch (...) {
            failure_ = std::current_exception();
        }
        return;
    }
    {
        std::lock_guard lock(mutex_);
        working_ = true;
    }
    changed_.notify_all();
}

}  // namespace host
