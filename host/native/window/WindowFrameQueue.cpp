/*
 * Moves pixel buffers between the queue, the frame handed out and a spare list, so a push can copy
 * into old storage instead of allocating.
 */
#include "host/native/window/WindowFrameQueue.h"

#include <utility>

namespace host {

void WindowFrameQueue::push(const machine::ScannedFrame& frame) {
    if (frame.sameAsPrevious) return;
    if (frames_.size() == kCapacity) {
        spare_.push_back(std::move(frames_.front().pixels));
        frames_.pop_front();
    }
    Frame waiting{frame.start, {}};
    if (!spare_.empty()) {
        waiting.pixels = std::move(spare_.back());
        spare_.pop_back();
    }
    waiting.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    frames_.push_back(std::move(waiting));
}

void WindowFrameQueue::clear() {
    while (!frames_.empty()) {
        spare_.push_back(std::move(frames_.front().pixels));
        frames_.pop_front();
    }
    // Empty pixels mean nothing was handed out.
    if (!taken_.pixels.empty()) spare_.push_back(std::move(taken_.pixels));
    taken_ = {};
}

const std::vector<std::uint32_t>* WindowFrameQueue::takeDue(machine::MachineTime shownUpTo) {
    bool any = false;
    // Frames are taken to arrive in order of start: with 10, 20 and 30 waiting and shownUpTo 20,
    // the first two leave and 20 is handed out.
    while (!frames_.empty() && frames_.front().start <= shownUpTo) {
        if (!taken_.pixels.empty()) spare_.push_back(std::move(taken_.pixels));
        taken_ = std::move(frames_.front());
        frames_.pop_front();
        any = true;
    }
    return any ? &taken_.pixels : nullptr;
}

}  // namespace host
