#pragma once
// A bounded first-in first-out queue between one producer and one consumer
// thread: push waits while the queue is full, so a slow encoder slows the
// run down instead of piling up pictures in memory.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace host {

template <typename Item>
class VideoWorkQueue {
public:
    explicit VideoWorkQueue(std::size_t capacity) : capacity_(capacity) {}

    // Appends `item`, waiting for room first.
    void push(Item item) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [this] { return items_.size() < capacity_; });
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
    }

    // Takes the oldest item, waiting for one first.
    Item pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [this] { return !items_.empty(); });
        Item item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    std::deque<Item> items_;
};

}  // namespace host
