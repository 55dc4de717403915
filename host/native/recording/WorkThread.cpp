#include "host/native/recording/WorkThread.h"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace host {

WorkThread::WorkThread(const char* name, std::size_t depth, bool ownThread, std::function<void(std::uint64_t)> work)
    : depth_(depth), work_(std::move(work)) {
    if (!ownThread) return;
    try {
        thread_ = std::thread([this] { workUntilStopped(); });
        ::pthread_setname_np(thread_.native_handle(), name);
    } catch (const std::system_error&) {
        // No thread: queue() does the work itself.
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

std::exception_ptr WorkThread::doPiece(std::uint64_t number) noexcept {
    try {
        work_(number);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void WorkThread::workUntilStopped() {
    std::unique_lock lock(mutex_);
    bool failed = false;  // the pieces after a failure are not done
    for (;;) {
        changed_.wait(lock, [this] { return done_ < wanted_ || stopping_; });
        if (done_ == wanted_) return;
        const std::uint64_t number = done_;
        lock.unlock();
        std::exception_ptr failure = failed ? nullptr : doPiece(number);
        lock.lock();
        if (failure) {
            failure_ = failure;
            failed = true;
        }
        ++done_;
        changed_.notify_all();
    }
}

void WorkThread::waitUntilDone(std::unique_lock<std::mutex>& lock, std::uint64_t done) {
    changed_.wait(lock, [this, done] { return done_ >= done; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkThread::queue() {
    const std::uint64_t number = queued_++;
    if (!thread_.joinable()) {
        if (std::exception_ptr failure = failed_ ? nullptr : doPiece(number)) {
            failed_ = true;
            std::rethrow_exception(failure);
        }
        return;
    }
    std::unique_lock lock(mutex_);
    wanted_ = queued_;
    changed_.notify_all();
    waitUntilDone(lock, queued_ + 1 > depth_ ? queued_ + 1 - depth_ : 0);
}

void WorkThread::finish() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    waitUntilDone(lock, queued_);
}

}  // namespace host
