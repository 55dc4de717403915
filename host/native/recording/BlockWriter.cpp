/*
 * Writes blocks of a recording to a file, compressed if asked, on a thread of its own so the
 * caller can fill the next block meanwhile. One block at most is in flight: write() hands it over,
 * and the next write() or finish() waits for it and rethrows its failure.
 */
#include "host/native/recording/BlockWriter.h"

#include <system_error>
#include <utility>

namespace host {

BlockWriter::BlockWriter(OutputFile& file, std::unique_ptr<StateCompression> compression, std::size_t blockBytes)
    : file_(file), compression_(std::move(compression)) {
    // The swap in write() passes this capacity to the caller.
    handed_.reserve(blockBytes);
    try {
        thread_ = std::thread([this] { writeUntilStopped(); });
    } catch (const std::system_error&) {
        // No thread: the blocks are written where they are handed over.
    }
}

BlockWriter::~BlockWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BlockWriter::writeUntilStopped() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return writing_ || stopping_; });
        // Testing writing_, not stopping_, gets a block handed over just before the stop written.
        if (!writing_) return;
        lock.unlock();
        try {
            // Needs no lock: handed_ stays untouched while writing_ is set.
            writeOut(handed_);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            lock.unlock();
        }
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

void BlockWriter::waitForTheBlockBefore(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !writing_; });
    // Clearing the failure makes it throw once.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BlockWriter::write(std::string& block) {
    if (!thread_.joinable()) {
        writeOut(block);
        block.clear();
        return;
    }
    std::unique_lock lock(mutex_);
    waitForTheBlockBefore(lock);
    handed_.swap(block);
    block.clear();
    writing_ = true;
    changed_.notify_all();
}

void BlockWriter::finish() {
    if (thread_.joinable()) {
        std::unique_lock lock(mutex_);
        // The compression's tail must follow the last block, and compressed_ is shared with the
        // thread.
        waitForTheBlockBefore(lock);
    }
    if (!compression_) return;
    compressed_.clear();
    compression_->finish(compressed_);
    file_.writeOut(compressed_);
}

void BlockWriter::writeOut(const std::string& block) {
    if (!compression_) return file_.writeOut(block);
    compressed_.clear();
    compression_->compress(block, compressed_);
    file_.writeOut(compressed_);
}

}  // namespace host
